/*
 * Prints a finished PLS run on stdout, either as aligned text or as a single JSON object. Both
 * forms walk the session's search lists. Under each MasterWord m, index 0 is the MasterWord's own
 * list and indices 1 to SlaveWordCounts[m] are its SlaveWords. They then give P1 and P2 per text,
 * the result's labels, the re-pairing figures when that test ran, and the seed. Only the JSON form
 * adds each term's ELS in every slot and every SlaveWord's per-slot scores.
 */
#include "PlsOutput.h"

#include <cstdio>
#include <string>

#include "CliJson.h"
#include "search/Term.h"

namespace qelcli {

namespace {

// Turns the 1-based counters used below into container indices; a negative value would not survive
// the cast to size_t.
std::size_t Index(std::int64_t i) {
    return static_cast<std::size_t>(i);
}

// Each slot b becomes a point of a 5×5×5 grid centred on 0. For b = 1 that is (-2, -2, -2), and
// for b = 63 it is (62/25-2, 62/5%5-2, 62%5-2) = (0, 0, 0), the centre. A slot's ELS are its
// [start, skip] pairs at indices 1 to Count.
Json SlotsJson(const qel::T_SL_PLS& e) {
    Json slots = Json::array();
    for (int b = 1; b <= qel::kSlotCount; ++b) {
        const qel::T_SL_pELS& slot = e.Slots[Index(b)];
        Json els = Json::array();
        for (std::int32_t i = 1; i <= slot.Count; ++i) {
            els.push_back(Json::array({slot.Starts[Index(i)], slot.Skips[Index(i)]}));
        }
        slots.push_back({{"slot", b},
                         {"x", (b - 1) / 25 - 2},
                         {"y", (b - 1) / 5 % 5 - 2},
                         {"z", (b - 1) % 5 - 2},
                         {"els", els}});
    }
    return slots;
}

}  // namespace

// With json everything goes into one object and the function returns early; otherwise the same
// figures are printed as text lines.
void PrintPlsResult(const qel::Session& session, const qel::PlsPlan& plan,
                    const qel::PlsResult& result, bool json) {
    const qel::SearchState& search = session.Search;
    const qel::RepairingResult& rep = result.Repairing;
    if (json) {
        Json out;
        out["range"] = session.Text.RangeName;
        out["texts"] = plan.Texts;
        out["generate_book"] = plan.Options.GenerateBook;
        out["mw_els_only"] = plan.Options.MwElsOnly;
        out["found"] = result.Found;
        Json terms = Json::array();
        Json slaves = Json::array();
        for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
            // k starts at 0 so every MasterWord's own list appears in terms; the SlaveWord-only
            // figures below skip that entry.
            for (std::int32_t k = 0; k <= search.SlaveWordCounts[Index(m)]; ++k) {
                const qel::T_SL_PLS& e = search.SearchLists[Index(m)][Index(k)];
                terms.push_back({{"masterword", m},
                                 {"slaveword", k},
                                 {"word", qel::WordName(e)},
                                 {"from_skip", e.FromSkip},
                                 {"to_skip", e.ToSkip},
                                 {"slots", SlotsJson(e)}});
                if (k == 0) continue;
                Json scores = Json::array();
                for (int b = 1; b <= qel::kSlotCount; ++b) {
                    // Scores, ratios and P values are converted to double for the JSON output.
                    scores.push_back(static_cast<double>(e.Slots.Score(Index(b))));
                }
                slaves.push_back({{"masterword", m},
                                  {"slaveword", k},
                                  {"word", qel::WordName(e)},
                                  {"scores", scores},
                                  {"score_rank", e.ScoreRank},
                                  {"valid_slots", e.ValidSlots},
                                  {"rank_ratio", static_cast<double>(e.RankRatio)}});
            }
        }
        out["terms"] = terms;
        out["slavewords"] = slaves;
        Json p1 = Json::array();
        Json p2 = Json::array();
        // P2Values is read at the same index as P1Values, so entry t pairs the two figures of one
        // text.
        for (std::size_t t = 0; t < result.P1Values.size(); ++t) {
            p1.push_back(static_cast<double>(result.P1Values[t]));
            p2.push_back(static_cast<double>(result.P2Values[t]));
        }
        out["p1"] = p1;
        out["p2"] = p2;
        out["r1"] = result.R1Count;
        out["r2"] = result.R2Count;
        const qel::PlsLabels& l = result.Labels;
        // labels is an array in a fixed order: P1, P2, their two means, R1, R2 and the p-value
        // label, which is also given alone under p_value.
        out["labels"] = {l.P1, l.P2, l.P1Mean, l.P2Mean, l.R1, l.R2, l.PValue};
        out["p_value"] = l.PValue;
        if (rep.Ran) {
            out["repairing"] = {{"permutations", rep.Permutations},
                                {"p1", static_cast<double>(rep.P1)},
                                {"p2", static_cast<double>(rep.P2)},
                                {"p1_count", rep.P1Count},
                                {"p2_count", rep.P2Count},
                                {"p1_p_value", "p-value" + rep.P1Value},
                                {"p2_p_value", "p-value" + rep.P2Value}};
        }
        out["seed"] = result.Seed;
        std::printf("%s\n", JsonText(out).c_str());
        return;
    }
    std::printf(
        "PLS over %s: %lld monkey text(s) (%s), MW: ELS only %s; %lld sequences on the "
        "real text\n",
        session.Text.RangeName.c_str(), static_cast<long long>(plan.Texts),
        plan.Options.GenerateBook ? "range shuffled" : "SlaveWord letters shuffled",
        plan.Options.MwElsOnly ? "on" : "off", static_cast<long long>(result.Found));
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
        // The MasterWord line reports only the count in its plain slot.
        const qel::T_SL_PLS& master = search.SearchLists[Index(m)][0];
        std::printf("MasterWord %d %s: %d in its plain slot\n", m, qel::WordName(master).c_str(),
                    master.Slots[qel::kPlainSlot].Count);
        for (std::int32_t k = 1; k <= search.SlaveWordCounts[Index(m)]; ++k) {
            const qel::T_SL_PLS& e = search.SearchLists[Index(m)][Index(k)];
            std::printf("  %-14s rank %d/%d  ratio %.4f  plain %d\n", qel::WordName(e).c_str(),
                        e.ScoreRank, e.ValidSlots, static_cast<double>(e.RankRatio),
                        e.Slots[qel::kPlainSlot].Count);
        }
    }
    std::printf("text  P1                P2\n");
    for (std::size_t t = 0; t < result.P1Values.size(); ++t) {
        // %Lg prints the long double values, which the JSON form converts to double; row 0 is the
        // text whose Found count RunPlsTextsMpi keeps as the real one.
        std::printf("%4zu  %-16.10Lg  %-16.10Lg\n", t, result.P1Values[t], result.P2Values[t]);
    }
    const qel::PlsLabels& l = result.Labels;
    std::printf("%s  %s  %s  %s  %s  %s  %s\n", l.P1.c_str(), l.P2.c_str(), l.P1Mean.c_str(),
                l.P2Mean.c_str(), l.R1.c_str(), l.R2.c_str(), l.PValue.c_str());
    if (rep.Ran) {
        std::printf(
            "Re-pairing: %lld permutations; P1 %lld at or below the real pairing "
            "(p-value%s), P2 %lld (p-value%s)\n",
            static_cast<long long>(rep.Permutations), static_cast<long long>(rep.P1Count),
            rep.P1Value.c_str(), static_cast<long long>(rep.P2Count), rep.P2Value.c_str());
    }
    // The seed closes the output in both forms.
    std::printf("Seed: %llu\n", static_cast<unsigned long long>(result.Seed));
}

}  // namespace qelcli
