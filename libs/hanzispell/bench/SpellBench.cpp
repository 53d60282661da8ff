// Throughput of ParseSpellBasedChineseCharacter on place names, one name per call as a
// first-letter search spells them. HANZISPELL_BENCH_NAMES may name a file of GBK names, one
// per line (compare_with_pinyin_pro.py writes China's division names there); without it a
// built-in sample of names is spelled.
#include "hanzispell/SpellBasedChineseCharacter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Escaped bytes keep the names in GBK whatever encoding the source file has. The names run from
// three characters (6 bytes) to eight (16 bytes) and hold two-byte codes only, so the sample does
// not exercise the path for ASCII letters and digits. Some, such as 重庆市, begin with a phrase that
// is spelled as a whole.
const char* const kSampleNames[] = {
    "\xB1\xB1\xBE\xA9\xCA\xD0",                                         // 北京市
    "\xCC\xEC\xBD\xF2\xCA\xD0",                                         // 天津市
    "\xBA\xD3\xB1\xB1\xCA\xA1",                                         // 河北省
    "\xCA\xAF\xBC\xD2\xD7\xAF\xCA\xD0",                                 // 石家庄市
    "\xB3\xA4\xB0\xB2\xC7\xF8",                                         // 长安区
    "\xD6\xD8\xC7\xEC\xCA\xD0",                                         // 重庆市
    "\xD3\xE5\xD6\xD0\xC7\xF8",                                         // 渝中区
    "\xC9\xCF\xBA\xA3\xCA\xD0",                                         // 上海市
    "\xC6\xD6\xB6\xAB\xD0\xC2\xC7\xF8",                                 // 浦东新区
    "\xB9\xE3\xB6\xAB\xCA\xA1",                                         // 广东省
    "\xB9\xE3\xD6\xDD\xCA\xD0",                                         // 广州市
    "\xCC\xEC\xBA\xD3\xC7\xF8",                                         // 天河区
    "\xB7\xF0\xC9\xBD\xCA\xD0",                                         // 佛山市
    "\xC4\xCF\xBA\xA3\xC7\xF8",                                         // 南海区
    "\xB6\xAB\xDD\xB8\xCA\xD0",                                         // 东莞市
    "\xB3\xA4\xC9\xB3\xCA\xD0",                                         // 长沙市
    "\xD4\xC0\xC2\xB4\xC7\xF8",                                         // 岳麓区
    "\xCE\xF7\xB2\xD8\xD7\xD4\xD6\xCE\xC7\xF8",                         // 西藏自治区
    "\xC0\xAD\xC8\xF8\xCA\xD0",                                         // 拉萨市
    "\xCE\xDA\xC2\xB3\xC4\xBE\xC6\xEB\xCA\xD0",                         // 乌鲁木齐市
    "\xD0\xC2\xBD\xAE\xCE\xAC\xCE\xE1\xB6\xFB\xD7\xD4\xD6\xCE\xC7\xF8", // 新疆维吾尔自治区
    "\xBA\xF4\xBA\xCD\xBA\xC6\xCC\xD8\xCA\xD0",                         // 呼和浩特市
    "\xB9\xFE\xB6\xFB\xB1\xF5\xCA\xD0",                                 // 哈尔滨市
    "\xBA\xDA\xC1\xFA\xBD\xAD\xCA\xA1",                                 // 黑龙江省
    "\xBC\xAA\xC1\xD6\xCA\xA1",                                         // 吉林省
    "\xB3\xA4\xB4\xBA\xCA\xD0",                                         // 长春市
    "\xC1\xC9\xC4\xFE\xCA\xA1",                                         // 辽宁省
    "\xC9\xF2\xD1\xF4\xCA\xD0",                                         // 沈阳市
    "\xBA\xCD\xC6\xBD\xC7\xF8",                                         // 和平区
    "\xC9\xC2\xCE\xF7\xCA\xA1",                                         // 陕西省
    "\xCE\xF7\xB0\xB2\xCA\xD0",                                         // 西安市
    "\xB1\xAE\xC1\xD6\xC7\xF8",                                         // 碑林区
    "\xB8\xCA\xCB\xE0\xCA\xA1",                                         // 甘肃省
    "\xC0\xBC\xD6\xDD\xCA\xD0",                                         // 兰州市
    "\xCB\xC4\xB4\xA8\xCA\xA1",                                         // 四川省
    "\xB3\xC9\xB6\xBC\xCA\xD0",                                         // 成都市
    "\xBD\xF5\xBD\xAD\xC7\xF8",                                         // 锦江区
    "\xD4\xC6\xC4\xCF\xCA\xA1",                                         // 云南省
    "\xC0\xA5\xC3\xF7\xCA\xD0",                                         // 昆明市
    "\xCE\xE5\xBB\xAA\xC7\xF8",                                         // 五华区
    "\xB9\xF3\xD6\xDD\xCA\xA1",                                         // 贵州省
    "\xB9\xF3\xD1\xF4\xCA\xD0",                                         // 贵阳市
    "\xC4\xCF\xC3\xF7\xC7\xF8",                                         // 南明区
    "\xBA\xFE\xC4\xCF\xCA\xA1",                                         // 湖南省
    "\xCF\xE6\xCC\xB6\xCA\xD0",                                         // 湘潭市
    "\xC0\xD6\xC7\xE5\xCA\xD0",                                         // 乐清市
    "\xD0\xD0\xCC\xC6\xCF\xD8",                                         // 行唐县
    "\xB4\xF3\xD5\xA4\xC0\xB8\xBD\xD6\xB5\xC0",                         // 大栅栏街道
    "\xD6\xD0\xB9\xD8\xB4\xE5\xBD\xD6\xB5\xC0",                         // 中关村街道
    "\xB6\xAB\xBB\xAA\xC3\xC5\xBD\xD6\xB5\xC0",                         // 东华门街道
};

// A variable that is unset, a file that can't be opened and a file without names all end in the
// built-in sample. The "names" counter in the report tells which list was used: the sample has 50.
std::vector<std::string> loadNames()
{
    std::vector<std::string> names;
    if (const char* path = std::getenv("HANZISPELL_BENCH_NAMES")) {
        std::ifstream file(path, std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            // Binary mode leaves the CR of a CRLF line in place. The speller would drop it, but it
            // would still be counted as a byte and a character and so raise the reported rates.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Tested after the CR is gone, so a line holding nothing else is skipped too. An empty
            // name would make the speller return at once and measure nothing.
            if (!line.empty()) {
                names.push_back(line);
            }
        }
    }
    if (names.empty()) {
        names.assign(std::begin(kSampleNames), std::end(kSampleNames));
    }
    return names;
}

// Loads the list on the first call and hands out the same one afterwards. spellNames makes that
// first call while adding up its totals, so reading the file stays out of the measured time.
const std::vector<std::string>& names()
{
    static const std::vector<std::string> loaded = loadNames();
    return loaded;
}

// Characters as the speller walks them: a two-byte code or a single byte.
std::size_t characterCount(const std::string& gbk)
{
    // count goes up once per step, whether the step covers one byte or two. For B1 B1 41 the first
    // step takes the pair, the second the single 41, and the result is 2. Bytes that the speller
    // drops are counted as well, since it has to walk over them.
    std::size_t count = 0;
    for (std::size_t i = 0; i < gbk.size(); ++count) {
        const auto first = static_cast<unsigned char>(gbk[i]);
        const auto second = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0u;
        // Has to follow the speller's own pairing rule, or the character rate would be wrong. A
        // lead byte at the very end gets 0 as its partner and so counts as a single byte.
        i += first >= 0x81 && second >= 0x40 ? 2 : 1;
    }
    return count;
}

// Shared body of both benchmarks. The totals for one pass over the list are added up first,
// outside the timed loop, and turned into rates at the end.
void spellNames(benchmark::State& state, long mode)
{
    const CKD_SpellBasedChineseCharacter speller;
    // Reused for all calls, so its buffer can be kept from one name to the next. The speller takes
    // the name by value, so the time of copying it is part of the measurement.
    std::string result;
    std::size_t bytes = 0;
    std::size_t characters = 0;
    for (const std::string& name : names()) {
        bytes += name.size();
        characters += characterCount(name);
    }
    // One iteration spells the whole list, so the reported time is per pass; divide it by the
    // "names" counter for the time per name.
    for (auto _ : state) {
        for (const std::string& name : names()) {
            speller.ParseSpellBasedChineseCharacter(name, result, mode);
            // Nothing reads the spelling, so without this the compiler would be free to drop work
            // whose outcome is unused.
            benchmark::DoNotOptimize(result.data());
        }
    }
    // Expects the total of the whole run, hence the multiplication: 300 bytes per pass and 1000
    // iterations make 300000. These are bytes of input, not of spelling.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["names"] = static_cast<double>(names().size());
    // This flag makes the library multiply by the iterations and divide by the time, so the count
    // for a single pass is handed over. With 150 characters, 1000 iterations and 0.1 seconds it
    // reports 1.5 million per second.
    state.counters["chars_per_second"] = benchmark::Counter(
        static_cast<double>(characters), benchmark::Counter::kIsIterationInvariantRate);
}

// Mode 0 writes one letter and a space per syllable: 北京市 becomes "b j s ".
void BM_SpellInitials(benchmark::State& state)
{
    spellNames(state, 0);
}

// Any mode but 0 would do the same. Whole syllables are copied here, 北京市 becoming "bei jing shi ",
// so the difference to the initials shows what the longer output costs.
void BM_SpellSyllables(benchmark::State& state)
{
    spellNames(state, 1);
}

} // namespace

// Both run over the same list in the same process, so their rates can be compared directly.
BENCHMARK(BM_SpellInitials);
BENCHMARK(BM_SpellSyllables);
