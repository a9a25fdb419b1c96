// The personal word list "MyDICO.txt": lines ended by CR LF, entries sorted by headword,
// each entry
//   the headword (any text, as typed; UTF-8 in this program),
//   the number n of translations (decimal),
//   n pairs of lines: a Hebrew word (Windows-1255 letters, reading order) and its part of
//   speech ("noun", ...), the pairs sorted by Hebrew word.
// Headwords and Hebrew words compare as CompareUpper (Dictionary.h) does.
//
// The list is rewritten through "MyNewDICO.txt" and keeps one backup "MyDICO.old".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hebrew/Dictionary.h"

namespace qel {

inline constexpr const char* kPersonalListFile = "MyDICO.txt";
inline constexpr const char* kPersonalNewFile = "MyNewDICO.txt";
inline constexpr const char* kPersonalOldFile = "MyDICO.old";

struct PersonalPair {
    std::string Hebrew;
    std::string Type;
};

struct PersonalEntry {
    std::string Headword;
    std::vector<PersonalPair> Pairs;
};

// Reads a whole list (a bare LF also ends a line; the last line break is optional; an
// empty file is an empty list). A count that is not a number, or pairs cut short by the end
// of the file, is an error "FILE:LINE: what is wrong".
[[nodiscard]] bool ParsePersonalList(std::string_view bytes, const std::string& fileName,
                                     std::vector<PersonalEntry>& entries, std::string& error);
std::string FormatPersonalList(const std::vector<PersonalEntry>& entries);

// The pairs of the first entry whose headword equals word, read in file order up to the
// first greater headword; EntryCount 0 when there is none. WordTypes hold the stored names.
T_DICO_HE PersonalLookup(const std::vector<PersonalEntry>& entries, std::string_view word);

// Adds (hebrew, type) to headword: into its entry in Hebrew-word order, or replacing the
// type of an equal word, or as a new entry before the first greater headword.
void PersonalAdd(std::vector<PersonalEntry>& entries, std::string_view headword,
                 std::string_view hebrew, std::string_view type);
// Takes hebrew out of headword's entry; an entry left without words goes.
void PersonalRemove(std::vector<PersonalEntry>& entries, std::string_view headword,
                    std::string_view hebrew);

// Reads and parses dictionariesDir + "MyDICO.txt" (dictionariesDir ends with '/').
[[nodiscard]] bool ReadPersonalList(const std::string& dictionariesDir,
                                    std::vector<PersonalEntry>& entries, std::string& error);

// Replaces the list with bytes: writes "MyNewDICO.txt" whole and flushes it to the disk,
// then makes the current list "MyDICO.old" and the new file "MyDICO.txt". "MyDICO.txt"
// stays in place and whole throughout; on any failure it is left as it was.
[[nodiscard]] bool RotatePersonalList(const std::string& dictionariesDir, std::string_view bytes,
                                      std::string& error);

// Read, PersonalAdd / PersonalRemove, rotate. The list must exist (an empty file is an empty
// list); a missing or malformed list is an error and nothing is written. Control characters
// in the headword (a pasted line break) become blanks and blanks at its ends go, so that it
// stays one line; a Hebrew word or part of speech holding one is refused.
[[nodiscard]] bool AddToPersonalList(const std::string& dictionariesDir, std::string_view headword,
                                     std::string_view hebrew, std::string_view type,
                                     std::string& error);
[[nodiscard]] bool RemoveFromPersonalList(const std::string& dictionariesDir,
                                          std::string_view headword, std::string_view hebrew,
                                          std::string& error);

}  // namespace qel
