// The MCP pane: the bridge status, read once when the window opens, and the client configuration.
import { t } from '../ui/i18n';
import { invoke } from '../native';

interface McpStatus {
  running: boolean;
  port: number | null;
  configSnippet: unknown;
}

let last: McpStatus | string | null = null;

export async function loadMcpStatus(): Promise<void> {
  try {
    last = await invoke<McpStatus>('mcp_status');
  } catch (error) {
    last = typeof error === 'string' ? error : String(error);
  }
  renderMcp();
}

export function renderMcp(): void {
  const pill = document.getElementById('mcp-pill') as HTMLElement;
  const meta = document.getElementById('mcp-meta') as HTMLElement;
  const code = document.getElementById('mcp-json') as HTMLElement;
  if (last === null) return;
  if (typeof last === 'string') {
    pill.textContent = t('settings.mcp.stopped');
    pill.classList.remove('is-ok');
    meta.textContent = last;
    return;
  }
  pill.textContent = t(last.running ? 'settings.mcp.running' : 'settings.mcp.stopped');
  pill.classList.toggle('is-ok', last.running);
  meta.textContent = last.running ? t('settings.mcp.readyMeta', { port: last.port ?? '-' }) : t('settings.mcp.stoppedMeta');
  code.textContent = JSON.stringify(last.configSnippet ?? {}, null, 2);
}
