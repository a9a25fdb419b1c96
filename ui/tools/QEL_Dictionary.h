// The Dictionary window: English words looked up in the main dictionary or in the user's own
// word list, Hebrew words looked up the other way, each Hebrew word shown with its English
// words, a double click sending a Hebrew word to the term boxes, and the manager mode that
// adds the current term to the personal list or removes it.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "QEL_AppState.h"
#include "hebrew/Dictionary.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace qelui {

class TSynchro;

class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    // termBoxes holds the main window's Edit_Transliteration, TntEdit_Hebrew and
    // Edit_Translation, found by name.
    DictionaryWindow(AppState& state, QWidget* termBoxes, QWidget* parent = nullptr);

    // The main window's commands "Dictionary" and "My Dictionary".
    void ToolButton_DictionaryClick();
    void ToolButton_MyDictionaryClick();

    bool DictionaryManagerMode = false;
    QString LastDictionaryQuery;

public slots:
    void done(int result) override;

private:
    void Edit_DictionaryChange();
    void Button_SearchClick();
    void Button_AddClick();
    void Button_RemoveClick();
    void ComboBox_TypeChange(int index);
    void CheckBox_PersonalDicoClick();
    void CheckBox_HebrewWordClick();
    void JvStringGrid_DictionaryDblClick();
    void JvStringGrid_DictionarySelectCell(int row);

    void Search();
    // Fill the grids and return the number of words listed; a source that cannot be read
    // leaves its reason in error.
    int ShowDictionaryMatches(const QString& word, QString& error);
    int PersonalLookup(const QString& word, QString& error);
    // Hebrew letters, or Latin letters read in the current scheme: every spelling of the word
    // in the main dictionary with all its English words.
    int ShowHebrewMatches(const QString& word, QString& error);
    bool IsHebrewQuery(const QString& word) const;
    bool LoadDictionary(qel::MainDictionary& dictionary, QString& error);
    // The main dictionary read the other way, kept while the files stay the same.
    const qel::DictionaryGlossary* Glossary(const qel::MainDictionary& dictionary, QString& error);
    void ShowWords(const QStringList& hebrew, const QStringList& types, const QStringList& glosses);
    void ClearGrids();
    // Hebrew word of the grid's first row in reading order, as Windows-1255 letters.
    std::string FirstRowWord() const;
    void ResetAfterEdit(QPushButton* shown);
    QString DictionariesDir() const;

    AppState& state_;
    QLineEdit* mainTransliteration_ = nullptr;
    QLineEdit* mainHebrew_ = nullptr;
    QLineEdit* mainTranslation_ = nullptr;

    QLineEdit* Edit_Dictionary = nullptr;
    QTableWidget* JvStringGrid_Dictionary = nullptr;
    QTableWidget* JvStringGrid_Type = nullptr;
    QTableWidget* JvStringGrid_Gloss = nullptr;
    QCheckBox* CheckBox_HebrewWord = nullptr;
    QComboBox* ComboBox_Type = nullptr;
    QPushButton* Button_Add = nullptr;
    QPushButton* Button_Remove = nullptr;
    QPushButton* Button_Search = nullptr;
    QCheckBox* CheckBox_PersonalDico = nullptr;
    QStatusBar* StatusBar_Dictionary = nullptr;
    TSynchro* synchro_ = nullptr;
    // Rows listed for a Hebrew word: the English word each row sends with it.
    QStringList rowTranslations_;
    QString queryNote_;  // what the transliteration of the query left out
    std::optional<qel::DictionaryGlossary> glossary_;
    std::string glossarySource_;  // the encrypted text the glossary was read from
};

}  // namespace qelui
