// Shared start-up for the end-to-end tests: quillo-bridge's loopback server and Debian's
// Chromium, headless, with background networking off (this machine has no outside network).
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

// Starts `quillo-bridge --http` and resolves with the child and the first line it prints: the
// UI's address with the run token.
export function startBridge(bridgePath) {
  const child = spawn(bridgePath, ['--http'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      const newline = buffered.indexOf('\n');
      if (newline >= 0) resolve({ child, url: buffered.slice(0, newline).trim() });
    });
    child.on('exit', (code) => reject(new Error(`quillo-bridge exited with ${code}`)));
  });
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}
