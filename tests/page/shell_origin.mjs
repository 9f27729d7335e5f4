// Serves the front-end folder the way the desktop shell's local origin does: the logo at
// "/logo.svg" as an SVG image, the start page for the root, "/index.html" and every other path,
// as text/html, and no Content-Security-Policy header. Only on the loopback address.
//
// Run it by hand to look at the page in a browser:  node shell_origin.mjs [ui-folder] [port]

import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const DEFAULT_UI_DIR = process.env.BRIVELTA_UI_DIR ?? path.resolve(here, '../../ui');

// The asset a request path leads to: query and fragment play no part, escapes are decoded and
// one trailing "/" is dropped, as in the shell.
export function assetFor(requestUrl) {
  let pathname = requestUrl.split(/[?#]/, 1)[0];
  try {
    pathname = decodeURIComponent(pathname);
  } catch {
    // A broken escape matches no asset; the start page answers it, as any unknown path.
  }
  if (pathname.length > 1 && pathname.endsWith('/')) pathname = pathname.slice(0, -1);
  return pathname === '/logo.svg'
    ? { file: 'logo.svg', type: 'image/svg+xml' }
    : { file: 'index.html', type: 'text/html' };
}

export async function startShellOrigin(uiDir = DEFAULT_UI_DIR, port = 0) {
  const server = http.createServer(async (request, response) => {
    const asset = assetFor(request.url ?? '/');
    try {
      const body = await readFile(path.join(uiDir, asset.file));
      response.writeHead(200, { 'Content-Type': asset.type, 'Content-Length': body.length });
      response.end(body);
    } catch (error) {
      response.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`cannot read ${asset.file}: ${error.message}`);
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const origin = await startShellOrigin(process.argv[2] ?? DEFAULT_UI_DIR, Number(process.argv[3] ?? 0));
  console.log(`start page at ${origin.url}/`);
}
