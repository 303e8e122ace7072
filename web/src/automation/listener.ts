// The page's end of forwarded tool calls: every "mcp-command" is carried out as it arrives and
// answered exactly once through "mcp_reply", whatever the tool throws.
import { invoke, listen } from '../native';
import { argumentsOf } from './arguments';

export type Execute = (tool: string, args: unknown) => Promise<unknown>;

const errorText = (error: unknown): string => (error instanceof Error ? error.message : typeof error === 'string' ? error : String(error));

export async function answerCommand(payload: unknown, execute: Execute, reply = (args: Record<string, unknown>) => invoke('mcp_reply', args)): Promise<void> {
  const command = argumentsOf(payload);
  const id = typeof command.id === 'string' ? command.id : '';
  let answer: Record<string, unknown>;
  try {
    const result = await execute(String(command.tool ?? ''), command.arguments ?? {});
    answer = { id, ok: true, result: result === undefined ? null : result, error: null };
  } catch (error) {
    answer = { id, ok: false, result: null, error: errorText(error) };
  }
  try {
    await reply(answer);
  } catch {
    // The call has timed out or the window is closing; the assistant gets the time-out text.
  }
}

export function listenForTools(execute: Execute, workspaceUpdated: (selectProjectId: string | null) => void): void {
  listen('mcp-command', (payload) => void answerCommand(payload, execute));
  listen('mcp-workspace-updated', (payload) => {
    const id = argumentsOf(payload).selectProjectId;
    workspaceUpdated(typeof id === 'string' && id !== '' ? id : null);
  });
}
