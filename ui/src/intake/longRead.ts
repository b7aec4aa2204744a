// Reads that may take long (a PDF whose pages are recognised) go out under a ticket: the core's
// progress events naming the ticket reach the import's progress, and aborting the import's
// signal asks the core to give the read up, so an import the user left keeps nothing busy.
import { invoke, listen } from '../bridge';
import type { Progress } from './types';

export interface ReadControl {
  progress: Progress;
  signal?: AbortSignal;
}

export const READ_PROGRESS_EVENT = 'quillo://read-progress';

let sequence = 0;

function newTicket(): string {
  sequence += 1;
  return `read-${Date.now().toString(36)}-${sequence}-${Math.random().toString(36).slice(2, 10)}`;
}

export async function ticketedRead<T>(
  control: ReadControl | undefined,
  run: (ticket: string | undefined) => Promise<T>,
): Promise<T> {
  if (!control) return run(undefined);
  const { progress, signal } = control;
  signal?.throwIfAborted();
  const ticket = newTicket();
  const stop = listen(READ_PROGRESS_EVENT, (payload) => {
    const event = payload as { read?: unknown; text?: unknown } | null;
    if (event?.read !== ticket) return;
    progress(typeof event.text === 'string' ? event.text : null);
  });
  const giveUp = () => void invoke('cancel_read', { read: ticket }).catch(() => undefined);
  signal?.addEventListener('abort', giveUp, { once: true });
  try {
    return await run(ticket);
  } finally {
    stop();
    signal?.removeEventListener('abort', giveUp);
  }
}
