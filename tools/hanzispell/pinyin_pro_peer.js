// Asks pinyin-pro, the reference converter, for readings and spellings, and times it.
//
//   node pinyin_pro_peer.js readings < chars.json   -> {"char": ["reading", ...], ...}
//   node pinyin_pro_peer.js spell < names.json      -> [["syllable", ...], ...]
//   node pinyin_pro_peer.js bench NAMES_FILE ROUNDS -> {"initials": s, "syllables": s, ...}
//
// Readings are toneless with v for u-umlaut, most common reading first. NAMES_FILE holds one
// UTF-8 name per line; bench spells every name once per round and reports the seconds taken.
'use strict';

const fs = require('fs');
const { pinyin, polyphonic } = require('pinyin-pro');

const toneless = { toneType: 'none', type: 'array', v: true };

function readStdinJson() {
    return JSON.parse(fs.readFileSync(0, 'utf8'));
}

function readings() {
    const out = {};
    for (const char of readStdinJson()) {
        const found = polyphonic(char, toneless)[0] || [];
        if (found.length && found[0] !== char) {
            out[char] = found;
        }
    }
    return out;
}

function spell() {
    return readStdinJson().map((name) => pinyin(name, toneless));
}

function timeRounds(names, rounds, options) {
    let sink = 0;
    const start = process.hrtime.bigint();
    for (let round = 0; round < rounds; ++round) {
        for (const name of names) {
            sink += pinyin(name, options).length;
        }
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    return { seconds, sink };
}

function bench(file, rounds) {
    const names = fs.readFileSync(file, 'utf8').split('\n').filter((line) => line.length);
    const characters = names.reduce((sum, name) => sum + [...name].length, 0);
    timeRounds(names, 1, { toneType: 'none' });
    const initials = timeRounds(names, rounds, { pattern: 'first', toneType: 'none' });
    const syllables = timeRounds(names, rounds, { toneType: 'none', v: true });
    return {
        names: names.length,
        characters,
        rounds,
        initials: initials.seconds,
        syllables: syllables.seconds,
    };
}

const command = process.argv[2];
let result;
if (command === 'readings') {
    result = readings();
} else if (command === 'spell') {
    result = spell();
} else if (command === 'bench' && process.argv.length === 5) {
    result = bench(process.argv[3], Number(process.argv[4]));
} else {
    process.stderr.write('usage: pinyin_pro_peer.js readings | spell | bench NAMES_FILE ROUNDS\n');
    process.exit(2);
}
process.stdout.write(JSON.stringify(result));
