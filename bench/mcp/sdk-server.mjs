// The reference for the proxy benchmark: a minimal stdio MCP server written with the official SDK,
// serving the same catalogue (a JSON file named by QUILLARY_CATALOGUE) and answering
// workspace_list by reading projects.json from the data directory, as the bridge does.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import { CallToolRequestSchema, ListToolsRequestSchema } from '@modelcontextprotocol/sdk/types.js';

const tools = JSON.parse(readFileSync(process.env.QUILLARY_CATALOGUE, 'utf8'));
const dataDir = join(process.env.XDG_CONFIG_HOME, 'com.quillary.studio');

const server = new Server({ name: 'reference', version: '1.0.0' }, { capabilities: { tools: {} } });
server.setRequestHandler(ListToolsRequestSchema, async () => ({ tools: JSON.parse(JSON.stringify(tools)) }));
server.setRequestHandler(CallToolRequestSchema, async (request) => {
  if (request.params.name !== 'workspace_list') return { content: [{ type: 'text', text: 'unknown' }], isError: true };
  let projects;
  try {
    projects = JSON.parse(readFileSync(join(dataDir, 'projects.json'), 'utf8'));
  } catch {
    projects = [{ id: 'default', name: '我的工作区', roots: [] }];
  }
  return { content: [{ type: 'text', text: JSON.stringify({ projects }, null, 2) }], isError: false };
});
await server.connect(new StdioServerTransport());
