// The differential check of the origin parser against Node's URL (the URL standard's
// reference implementation that Debian's nodejs carries). It generates addresses from the
// conformance inputs and the admission attack forms (the origin target's seeds) by seeded
// mutations: letter case, escapes, ports, userinfo, IPv4 and IPv6 forms, dots, backslashes,
// whitespace and controls, non-ASCII, schemes. Each address goes through both parsers; the
// project's parser must give Node's origin or none, never another.
//
// usage: node origin_differential.mjs --filter ORIGIN_FILTER --cases urltestdata.json
//        [--seeds FOLDER] [--count N] [--seed S]
// SHOW_REFUSED=blob|idna|other in the environment lists the refusals of that kind.

import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createInterface } from "node:readline";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const options = { count: "100000", seed: "1", seeds: join(dirname(fileURLToPath(import.meta.url)), "corpus", "origin") };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!options.filter || !options.cases) {
  console.error("usage: origin_differential.mjs --filter ORIGIN_FILTER --cases urltestdata.json [--seeds DIR] [--count N] [--seed S]");
  process.exit(2);
}
const count = Number(options.count);

// mulberry32: small, fast and the same on every machine for a given seed.
let state = Number(options.seed) >>> 0;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

const starts = [];
for (const entry of JSON.parse(readFileSync(options.cases, "utf8"))) {
  if (typeof entry === "object" && entry !== null) {
    starts.push(entry.input);
    if (entry.base) starts.push(entry.base);
  }
}
for (const name of readdirSync(options.seeds)) starts.push(readFileSync(join(options.seeds, name), "utf8"));

const schemes = ["http", "https", "ws", "wss", "ftp", "HTTP", "hTtPs", "file", "blob:https", "blob:", "shell",
  "javascript", "data", "about", "h\ttp", "", "http:", "https:/", "ws+x", "ftps"];
const ports = ["0", "80", "443", "21", "5173", "05173", "65535", "65536", "99999", "", "8o", "-1", "0x50",
  "00000000000000000080", "4294967376", " 80", "8\t0", "%38%30"];
const hosts = ["admin.brivelta.ru", "localhost", "shell.localhost", "ADMIN.Brivelta.RU", "%61dmin.brivelta.ru",
  "127.0.0.1", "0x7f.1", "0177.0.0.1", "2130706433", "0x7F000001", "127.1", "127.0.1", "1.2.3.4.5", "256.0.0.1",
  "4294967295", "4294967296", "0x100000000", "1.0x.0", "09.1", "0x", "1.2.3.", "1.2.3..", ".", "..", "a..b", "a.",
  "[::1]", "[0:0:0:0:0:0:0:1]", "[::ffff:127.0.0.1]", "[1:0:0:2:0:0:0:3]", "[::]", "[::1", "[1::2::3]",
  "[::1.2.3.4]", "[::1.2.3]", "[1:2:3:4:5:6:7:8:9]", "[v1.x]", "[::FFFF:7f00:1]", "[0::0:0]", "[1:2:3:4:5:6:1.2.3.4]",
  "xn--e1a.test", "XN--p1ai", "п.test", "a\u3002b", "ａｂｃ.test", "a\u00adb.test", "a\u200bb.test", "faß.de",
  "a%2eb", "a%00b", "a%zzb", "a b", "a<b", "a^b", "a|b", "a%25b", "a%", "%41%42", "e\u0301.test", "\u{1F600}.test",
  "a%C3%A9.test", "a%ff.test", "example.com.", "0", "0.0.0.0", "1", "1e3", "999999999999999999999"];
const insertions = ["\t", "\n", "\r", " ", "\u0000", "\u001f", "\u007f", "/", "\\", "//", "\\\\", "@", "u:p@", ":",
  "::", ".", "..", "%2e", "%2E", "%2f", "%5c", "%40", "%3a", "#", "?", "[", "]", "%", "\u00e9", "\u0430", "\ufffd",
  "\u3002", "\uff0e", "\uff0f", "\u2028", "\u00a0", "\ufeff", "\u{10ffff}", "0x", "0"];

// The authority of an address that names one: [before, authority, after].
function split(address) {
  const match = /^([\s\S]*?:[\/\\]*)([^\/\\?#]*)([\s\S]*)$/.exec(address);
  return match ? [match[1], match[2], match[3]] : ["", address, ""];
}

const mutations = [
  (a) => a.toUpperCase(),
  (a) => a.replace(/[a-z]/gi, (c) => (random() < 0.5 ? c.toUpperCase() : c.toLowerCase())),
  (a) => { // percent-encode one character, either case of hex
    if (!a.length) return a;
    const at = below(a.length);
    const hex = a.charCodeAt(at).toString(16).padStart(2, "0");
    return a.slice(0, at) + "%" + (random() < 0.5 ? hex : hex.toUpperCase()) + a.slice(at + 1);
  },
  (a) => { const [b, h, r] = split(a); return b + h.replace(/:[^@\]]*$/, "") + ":" + pick(ports) + r; },
  (a) => { const [b, h, r] = split(a); return b + pick(["u@", "u:p@", "@", "a@b@", "user:pa:ss@", "%40@", "x\\@"]) + h + r; },
  (a) => { const [b, , r] = split(a); return b + pick(hosts) + r; },
  (a) => { const [b, h, r] = split(a); return b + pick(hosts) + (random() < 0.5 ? "" : ":" + pick(ports)) + (random() < 0.3 ? h : "") + r; },
  (a) => { const [, h, r] = split(a); return pick(schemes) + pick([":", "://", ":/", ":\\\\", ":///", "://\\/"]) + h + r; },
  (a) => a.replace(/\//g, () => (random() < 0.5 ? "\\" : "/")),
  (a) => { const at = below(a.length + 1); return a.slice(0, at) + pick(insertions) + a.slice(at); },
  (a) => { const [b, h, r] = split(a); const at = below(h.length + 1); return b + h.slice(0, at) + pick(insertions) + h.slice(at) + r; },
  (a) => pick([" ", "\t", "\u0000", "\u001f ", "\n"]) + a + pick(["", " ", "\u0001", "\t\n"]),
  (a) => { if (!a.length) return a; const at = below(a.length); return a.slice(0, at) + a.slice(at + 1 + below(3)); },
  (a) => { const at = below(a.length + 1), from = below(a.length + 1); return a.slice(0, at) + a.slice(from, from + 1 + below(6)) + a.slice(at); },
  (a) => { const [b, h, r] = split(a); return b + h + pick([".", "..", "./", "/.", "%2e", "%2e%2e", ""]) + r; },
  (a) => { const [b, h, r] = split(a); return b + h + r + pick(["", "/x", "?q=1", "#f", "/%2e%2e/", "\\x"]); },
];

// Most mutations start from an address that has an origin, so that most comparisons are
// between two origins rather than two failures.
const startsWithOrigin = starts.filter((address) => reference(address) !== null);

function generate() {
  let address = pick(random() < 0.6 ? startsWithOrigin : starts);
  const steps = 1 + below(4);
  for (let i = 0; i < steps; ++i) address = pick(mutations)(address);
  // Lone surrogates have no UTF-8 form: the two parsers would not read the same text.
  return address.toWellFormed ? address.toWellFormed() : address.replace(/[\ud800-\udfff]/g, "\ufffd");
}

function reference(address) {
  try {
    const origin = new URL(address).origin;
    return origin === "null" ? null : origin;
  } catch {
    return null;
  }
}

const filter = spawn(options.filter, [], { stdio: ["pipe", "pipe", "inherit"] });
const lines = createInterface({ input: filter.stdout });
let pending = [];
let waiting = null;
lines.on("line", (line) => {
  pending.push(line);
  if (waiting && pending.length >= waiting.size) waiting.resolve();
});
const answers = (size) => new Promise((resolve) => {
  waiting = { size, resolve };
  if (pending.length >= size) resolve();
});
filter.on("exit", (code) => {
  if (waiting && pending.length < waiting.size) {
    console.error(`origin_filter ended early with code ${code}`);
    process.exit(1);
  }
});

// What the parser leaves out on purpose: blob addresses and hosts that need IDNA (non-ASCII,
// also percent-encoded, or Punycode). Any other refusal is worth a look.
const refusals = { blob: 0, idna: 0, other: 0 };
function refusalKind(address, origin) {
  const read = address.replace(/[\t\n\r]/g, "");
  if (/^[\u0000-\u0020]*blob:/i.test(read)) return "blob";
  if (/[^\u0000-\u007f]|%[89a-f]/i.test(read) || origin.includes("xn--")) return "idna";
  return "other";
}

const figures = { compared: 0, equal: 0, equalOrigins: 0, refused: 0, different: 0 };
const differences = [];
const batch = 20000;
for (let done = 0; done < count; done += batch) {
  const addresses = [];
  for (let i = 0; i < Math.min(batch, count - done); ++i) addresses.push(generate());
  filter.stdin.write(addresses.map((a) => JSON.stringify(a)).join("\n") + "\n");
  await answers(addresses.length);
  const ours = pending.splice(0, addresses.length);
  addresses.forEach((address, i) => {
    const theirs = reference(address);
    const mine = ours[i] === "-" ? null : ours[i];
    ++figures.compared;
    if (mine === theirs) {
      ++figures.equal;
      if (mine !== null) ++figures.equalOrigins;
    } else if (mine === null) {
      ++figures.refused;
      ++refusals[refusalKind(address, theirs)];
      if (process.env.SHOW_REFUSED && refusalKind(address, theirs) === process.env.SHOW_REFUSED) {
        console.log(`  refused ${JSON.stringify(address)}: Node ${theirs}`);
      }
    } else {
      ++figures.different;
      if (differences.length < 20) differences.push({ address, node: theirs, ours: mine });
    }
  });
}
filter.stdin.end();

console.log(`origin differential (seed ${options.seed}, Node ${process.version}): ${figures.compared} addresses compared, ` +
  `${figures.equal} equal (${figures.equalOrigins} of them with an origin), ${figures.refused} refused, ` +
  `${figures.different} different origins; refused: ${refusals.blob} blob, ${refusals.idna} non-ASCII or Punycode ` +
  `hosts, ${refusals.other} other`);
for (const d of differences) console.log(`  DIFFERENT ${JSON.stringify(d.address)}: Node ${d.node}, ours ${d.ours}`);
process.exit(figures.different === 0 ? 0 : 1);
