// The "ELS of" group: the transliteration, Hebrew and translation boxes and their labels.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <algorithm>

#include "QEL_Basics.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_HebrewTermBox.h"
#include "QEL_PageText.h"
#include "lists/ListCells.h"

namespace qelui {

namespace {

char DecimalSeparator() {
    const QString sep = QLocale().decimalPoint();
    return sep.size() == 1 && sep[0].unicode() < 0x80 ? static_cast<char>(sep[0].unicode()) : '.';
}

}  // namespace

TermValidator::TermValidator(std::function<QString(const QString&)> filter, QObject* parent)
    : QValidator(parent), filter_(std::move(filter)) {}

QValidator::State TermValidator::validate(QString& input, int& pos) const {
    const QString filtered = filter_(input);
    if (filtered != input) {
        // Characters are only ever dropped, and only the ones just typed sit before the caret.
        pos = std::clamp(pos - static_cast<int>(input.size() - filtered.size()), 0,
                         static_cast<int>(filtered.size()));
        input = filtered;
    }
    return Acceptable;
}

QString ElsSearchPage::FilteredTransliteration(const QString& text) {
    const int scheme = state_.Settings.TranslitScheme;
    const qel::FilteredTerm filtered =
        qel::FilterTerm(ToU16(text), scheme, state_.Settings.KeyboardHebrew);
    // The box validates its own result again, so an empty text is a new term only when the
    // user emptied a box that held letters.
    if (text.isEmpty() && !lastFiltered_.isEmpty()) leftOut_.clear();
    // The validator runs inside the box's own key handling.
    ShowNote(qel::GatherLeftOut(leftOut_, filtered, scheme), true);
    lastFiltered_ = FromStd(filtered.Latin).toLower();
    return lastFiltered_;
}

void ElsSearchPage::ShowNote(const std::string& note, bool queued) {
    if (note.empty()) return;
    if (queued) {
        QTimer::singleShot(0, this, [this, note] { ShowNote(note); });
        return;
    }
    noteShown_ = true;
    progress_.ShowPhase(qel::Phase::Note, note);
}

void ElsSearchPage::ClearNote() {
    if (!noteShown_) return;
    noteShown_ = false;
    progress_.ShowPhase(qel::Phase::Note, std::string());
}

void ElsSearchPage::SetTransliteration(const QString& latin) {
    // Emptied by Clear, Cut or an added term: the next letters make a new term.
    if (latin.isEmpty()) leftOut_.clear();
    Edit_Transliteration->setText(latin.toLower());
    // setText does not signal when the text is unchanged; the labels must still follow.
    Edit_TransliterationChange();
}

void ElsSearchPage::PutTerm(const QString& transliteration, const QString& translation) {
    SetTransliteration(transliteration);
    Edit_Translation->setText(translation);
    Edit_Translation->window()->activateWindow();
    PlaceEditCaret(Edit_Translation, false);
}

void ElsSearchPage::Edit_TransliterationChange() {
    if (settingTransliteration_) return;
    HebrewBoxRebuilding = false;
    const int scheme = state_.Settings.TranslitScheme;
    const qel::FilteredTerm filtered = qel::FilterTerm(ToU16(Edit_Transliteration->text()), scheme,
                                                       state_.Settings.KeyboardHebrew);
    const std::string& latin = filtered.Latin;
    ShowNote(qel::GatherLeftOut(leftOut_, filtered, scheme), true);
    const QString shown = FromStd(latin).toLower();
    if (shown != Edit_Transliteration->text()) {
        settingTransliteration_ = true;
        Edit_Transliteration->setText(shown);
        settingTransliteration_ = false;
    }
    qel::TermEntryState& entry = state_.Search.TermEntry;
    qel::SetTermTransliteration(entry, latin, scheme, state_.Text, DecimalSeparator());
    ShowTermLabels();
    ShowTermInBoxes(false);
}

void ElsSearchPage::ShowTermInBoxes(bool transliterationToo) {
    const qel::TermEntryState& entry = state_.Search.TermEntry;
    if (transliterationToo) {
        settingTransliteration_ = true;
        Edit_Transliteration->setText(FromStd(entry.Transliteration).toLower());
        settingTransliteration_ = false;
    }
    Edit_Transliteration->setCursorPosition(static_cast<int>(Edit_Transliteration->text().size()));
    HebrewBoxRebuilding = true;
    // The box reads right to left, so it holds the letters in logical order.
    TntEdit_Hebrew->setText(FromU16(qel::HebrewBoxText(entry, false)));
}

void ElsSearchPage::ShowTermLabels() {
    const qel::TermLabels& labels = state_.Search.TermEntry.Labels;
    Label_SkipMin->setText(FromStd(labels.SkipMin));
    Label_SkipMax->setText(FromStd(labels.SkipMax));
    Label_eELS->setText(FromStd(labels.ExpectedEls));
    Label_Odds->setText(FromStd(labels.Odds));
    Label_RFactor->setText(FromStd(labels.RFactor));
}

void ElsSearchPage::LoadRowIntoEditors(int m, int k) {
    if (!qel::LoadTermForEditing(state_.Search, state_.Text, m, k, state_.Settings.TranslitScheme,
                                 DecimalSeparator()))
        return;
    ShowTermInBoxes(true);
    ShowTermLabels();
    Edit_Translation->setText(FromStd(state_.Search.TermEntry.Translation));
}

void ElsSearchPage::DropTranslationOfOldTerm() {
    // A translation the user typed is kept; one that came with a term (a tool's Select, the
    // dictionary) named that term and not the one typed now. Editing a list row keeps its own.
    if (editList_ == EditList::None && !Edit_Translation->isModified()) Edit_Translation->clear();
}

void ElsSearchPage::Edit_TranslationChange() {
    state_.Search.TermEntry.Translation = ToStd(Edit_Translation->text());
}

void ElsSearchPage::JvImgBtn_ClearELSClick() {
    Edit_Translation->clear();
    SetTransliteration(QString());
    Edit_Transliteration->setFocus();
}

void ElsSearchPage::TntEdit_HebrewChange() {
    if (HebrewBoxRebuilding) return;
    HebrewBoxToTransliteration(TntEdit_Hebrew->text());
}

void ElsSearchPage::HebrewBoxToTransliteration(const QString& boxText) {
    SetTransliteration(FromStd(
        qel::HebrewBoxToTransliteration(ToU16(boxText), false, state_.Settings.TranslitScheme)));
}

void ElsSearchPage::HebrewBoxEdited(const QString& boxText) {
    DropTranslationOfOldTerm();
    HebrewBoxRebuilding = false;
    HebrewBoxToTransliteration(boxText);
}

bool ElsSearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Edit_Transliteration && enter) {
        Edit_Translation->setFocus();
        return true;
    }
    if (watched == Edit_Translation && enter) {
        Edit_Transliteration->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qelui
