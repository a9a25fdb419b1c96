// The Virtual Keyboard window: a term composed by clicking keys, as Hebrew letters or as the
// Latin letters of the current transliteration scheme, handed to the term boxes with
// "Enter". It owns the three keyboard settings (layout, scheme, key mode); every switch of
// one of them empties its term.
#pragma once

#include <QDialog>
#include <array>

#include "QEL_AppState.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace qelui {

class HebrewTermBox;

class VirtualKeyboardWindow : public QDialog {
    Q_OBJECT
public:
    // mainTransliteration is the main window's Edit_Transliteration, which "Enter" fills.
    VirtualKeyboardWindow(AppState& state, QLineEdit* mainTransliteration,
                          QWidget* parent = nullptr);

    // The switches; start-up and project loading run them with the window hidden.
    void SelectAzerty();
    void SelectQwerty();
    void SelectSchemeCO();
    void SelectSchemeMC();
    void SelectHebrewKeys();
    void SelectLatinKeys();

    // Tools > "Virtual Keyboard" and the tool button "Keyboard": shows the window.
    void ToolButton_KeyboardClick();

signals:
    // A switch changed the layout, the scheme or the key mode.
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildKeys();
    void ButtonQWClick();
    void ButtonMCClick();
    void ButtonHEClick();
    void Button_VK_SelectClick();
    void Button29Click();
    void JvImgBtn_ClearELSClick();
    void Edit_TransliterationChange();
    void TntEdit_HebrewChange();

    void FocusTermBox();
    void PressKey(int key);
    void SelectLayout(bool qwerty);
    void SelectScheme(int scheme);
    void SetLatinText(const QString& latin);
    void HebrewToLatinBox(const QString& hebrew);
    void Notify();

    AppState& state_;
    QLineEdit* mainTransliteration_;
    bool hebrewBoxRebuilding_ = false;
    int switching_ = 0;  // nested switches report once, when the outermost ends

    HebrewTermBox* TntEdit_Hebrew = nullptr;
    QLineEdit* Edit_Transliteration = nullptr;
    std::array<QPushButton*, 30> keys_{};  // Button1 .. Button29 at [1..29]
    QPushButton* Button_VK_Select = nullptr;
    QPushButton* ButtonQW = nullptr;
    QPushButton* ButtonMC = nullptr;
    QPushButton* ButtonHE = nullptr;
    QPushButton* JvImgBtn_ClearELS = nullptr;
    QMenu* PopupMenu_Term = nullptr;
};

}  // namespace qelui
