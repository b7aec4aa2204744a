// A stand-in model server on 127.0.0.1 that speaks the three request protocols (Messages at
// …/messages, Chat Completions at …/chat/completions, and the local chat at /api/chat). What it
// answers is chosen by the last user message: "#status NNN" answers that HTTP status, "#slow"
// waits a second, "#garbled" answers a body that is not JSON; anything else gets a classification.
// A model named with "#status NNN" answers that status to every message (the connection test's
// probe text is fixed).
// Every request is recorded for the tests to count.
import { createServer } from 'node:http';

const answerText = (user) =>
  JSON.stringify({ tag: '数据变更', impact: `模拟解读：${user.length} 字`, check: '核对原始数据' });

function reply(path, text) {
  if (path.endsWith('/messages')) return { content: [{ type: 'text', text }] };
  if (path.endsWith('/chat/completions')) return { choices: [{ message: { role: 'assistant', content: text } }] };
  return { message: { role: 'assistant', content: text } };
}

export async function startFakeModel() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', async () => {
      let parsed = {};
      try {
        parsed = JSON.parse(body);
      } catch {
        // recorded as empty
      }
      requests.push({ path: req.url, headers: req.headers, body: parsed });
      const messages = Array.isArray(parsed.messages) ? parsed.messages : [];
      const user = String(messages.at(-1)?.content ?? '');
      const status = /#status (\d{3})/.exec(user) ?? /#status (\d{3})/.exec(String(parsed.model ?? ''));
      if (status) {
        res.writeHead(Number(status[1]), { 'Content-Type': 'application/json' });
        res.end('{"error":"stand-in"}');
        return;
      }
      if (user.includes('#slow')) await new Promise((r) => setTimeout(r, 1000));
      res.writeHead(200, { 'Content-Type': 'application/json' });
      if (user.includes('#garbled')) res.end('<html>not json');
      else if (user.startsWith('{"base"')) {
        const text = JSON.stringify({ findings: [{ topic: '版本 B 的立场', text: '模拟分歧结论', refs: ['L2', 'L99'] }] });
        res.end(JSON.stringify(reply(req.url, text)));
      } else res.end(JSON.stringify(reply(req.url, answerText(user))));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { base: `http://127.0.0.1:${port}`, requests, close: () => server.close() };
}
