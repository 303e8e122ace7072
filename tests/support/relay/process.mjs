// The real relay program for the tests: quillary-relay from the build, on 127.0.0.1 with a port of
// the system's choosing. Returns { base, child, stop() }.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../../..');
export const relayProgram = resolve(root, process.env.QUILLARY_BUILD ?? 'build', 'quillary-relay');

export async function startRelayProcess(args = []) {
  if (!existsSync(relayProgram)) throw new Error(`${relayProgram} is not built`);
  const child = spawn(relayProgram, ['--listen', '127.0.0.1:0', '--threads', '2', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((done, fail) => {
    let out = '';
    child.stdout.on('data', (part) => {
      out += part;
      const found = /listening on (127\.0\.0\.1:\d+)/.exec(out);
      if (found) done(`http://${found[1]}`);
    });
    child.once('exit', (code) => fail(new Error(`quillary-relay exited with ${code}: ${out}`)));
  });
  const exited = new Promise((done) => child.once('exit', done));
  return {
    base,
    child,
    async stop(signal = 'SIGTERM') {
      if (child.exitCode === null && child.signalCode === null) child.kill(signal);
      await exited;
    },
  };
}
