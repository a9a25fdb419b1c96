/*
 * Runs the Virtual Keyboard window: 29 key buttons and four mode buttons, all scaled from the
 * design size, compose one term. The term is kept in two boxes, and the Latin transliteration box
 * is the master copy. Each change to it rebuilds the Hebrew box, and each Hebrew-side edit is
 * turned back into Latin text, which then rebuilds the Hebrew box in turn. The layout, scheme and
 * key-mode switches rewrite the key captions and empty the term. They nest through a shared
 * counter so that settingsChanged fires once per outermost switch. "Enter" copies the Latin text
 * into the main window's box.
 */
#include "QEL_VirtualKeyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "QEL_HebrewTermBox.h"
#include "QEL_PageText.h"
#include "corpus/Alphabet.h"
#include "hebrew/Keyboard.h"

namespace qelui {

namespace {

// The window's design is 273 x 113 pixels for an 8-point font; this screen's fonts are
// larger, so every place and size grows by the same factor.
constexpr double kScale = 1.35;
// Rounds half up, e.g. S(273) = 273 × 1.35 + 0.5 = 369.05, truncated to 369, and S(113) = 153.05,
// truncated to 153.
int S(int design) {
    return static_cast<int>(design * kScale + 0.5);
}

// Key indices in keys_: 1..27 are the letter rows, 28 is the space bar and 29 is DEL.
constexpr int kSpaceBar = 28;
constexpr int kDelete = 29;

QFont LatinKeyFont() {
    QFont font;
    font.setPointSize(10);
    return font;
}

QFont HebrewKeyFont() {
    QFont font(QStringLiteral("David CLM"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

// Goes through unsigned char so that a byte above 127 becomes the character of the same code
// rather than a negative value.
QString OneByteCaption(char latin) {
    return QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(latin))));
}

}  // namespace

VirtualKeyboardWindow::VirtualKeyboardWindow(AppState& state, QLineEdit* mainTransliteration,
                                             QWidget* parent)
    : QDialog(parent), state_(state), mainTransliteration_(mainTransliteration) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Virtual Keyboard"));
    setModal(false);
    // A fixed size, since every child is placed at absolute scaled coordinates.
    setFixedSize(S(273), S(113));

    TntEdit_Hebrew = new HebrewTermBox(S(17), this);
    TntEdit_Hebrew->setGeometry(0, 0, S(272), S(28));
    // Right in absolute terms: a right-to-left box would mirror a plain AlignRight.
    TntEdit_Hebrew->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    // Shares the Hebrew box's place; only one of the two is shown at a time, depending on the key
    // mode.
    Edit_Transliteration = new QLineEdit(this);
    Edit_Transliteration->setObjectName(QStringLiteral("Edit_Transliteration"));
    Edit_Transliteration->setGeometry(0, 0, S(272), S(21));
    Edit_Transliteration->setReadOnly(true);
    Edit_Transliteration->setContextMenuPolicy(Qt::CustomContextMenu);
    Edit_Transliteration->hide();

    BuildKeys();

    PopupMenu_Term = new QMenu(this);  // the transliteration box offers no clipboard items
    PopupMenu_Term->setObjectName(QStringLiteral("PopupMenu_Term"));
    // A direct Hebrew edit converts to Latin; the Latin change handler then rebuilds the Hebrew
    // box.
    connect(TntEdit_Hebrew, &HebrewTermBox::termEdited, this, [this](const QString& hebrew) {
        hebrewBoxRebuilding_ = false;
        HebrewToLatinBox(hebrew);
    });
    // Cutting from the Hebrew box empties the whole term.
    connect(TntEdit_Hebrew, &HebrewTermBox::termCut, this,
            &VirtualKeyboardWindow::JvImgBtn_ClearELSClick);

    connect(Edit_Transliteration, &QLineEdit::textChanged, this,
            &VirtualKeyboardWindow::Edit_TransliterationChange);
    connect(TntEdit_Hebrew, &QLineEdit::textChanged, this,
            &VirtualKeyboardWindow::TntEdit_HebrewChange);
    // Lets eventFilter take Backspace, Delete and Enter from either box before the box handles
    // them.
    Edit_Transliteration->installEventFilter(this);
    TntEdit_Hebrew->installEventFilter(this);
}

void VirtualKeyboardWindow::BuildKeys() {
    auto place = [this](QPushButton* b, int x, int y, int w, int h) {
        b->setGeometry(S(x), S(y), S(w), S(h));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    };
    // Keys 1–10 go on the top row from x = 5, 11–20 on the second from x = 11, and 21–27 on the
    // third from x = 21, each 20 wide; for example, key 13 sits at design x = 11 + 40 = 51, y =
    // 47. Keys 28 and 29 are placed after the loop.
    for (int k = 1; k <= kDelete; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Button%1").arg(k));
        b->setFont(LatinKeyFont());
        b->setStyleSheet(QStringLiteral("padding: 0px;"));
        if (k <= 10)
            place(b, 5 + 20 * (k - 1), 27, 20, 20);
        else if (k <= 20)
            place(b, 11 + 20 * (k - 11), 47, 20, 20);
        else if (k <= 27)
            place(b, 21 + 20 * (k - 21), 67, 20, 20);
        // Slot 0 stays null.
        keys_[static_cast<std::size_t>(k)] = b;
        // DEL gets its own handler below rather than PressKey.
        if (k < kDelete)
            connect(b, &QPushButton::clicked, this, [this, k] {
                PressKey(k);
                FocusTermBox();
            });
    }
    // The design captions: the AZERTY letters, before start-up switches the keys.
    for (int k = 1; k <= qel::kKeyboardLetterKeys; ++k) {
        // Captions and visibility come from the AZERTY layout and scheme 1 until the first switch
        // rewrites them.
        keys_[static_cast<std::size_t>(k)]->setText(OneByteCaption(qel::KeyCaption(k, false)));
        keys_[static_cast<std::size_t>(k)]->setVisible(qel::KeyShown(k, false, 1));
    }
    QPushButton* space = keys_[kSpaceBar];
    place(space, 71, 87, 100, 20);
    space->setText(QStringLiteral(" "));
    QPushButton* del = keys_[kDelete];
    place(del, 232, 27, 40, 20);
    del->setText(QStringLiteral("DEL"));
    connect(del, &QPushButton::clicked, this, [this] {
        Button29Click();
        FocusTermBox();
    });

    auto named = [this, &place](const char* name, const QString& caption, int x, int y, int w,
                                int h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        place(b, x, y, w, h);
        return b;
    };
    Button_VK_Select = named("Button_VK_Select", QStringLiteral("Enter"), 237, 47, 35, 40);
    ButtonQW = named("ButtonQW", QStringLiteral("AZ"), 5, 87, 22, 20);
    ButtonMC = named("ButtonMC", QStringLiteral("CO"), 27, 87, 22, 20);
    ButtonHE = named("ButtonHE", QStringLiteral("TR"), 49, 87, 22, 20);
    ButtonQW->setStyleSheet(QStringLiteral("padding: 0px; color: green;"));
    ButtonMC->setStyleSheet(QStringLiteral("padding: 0px; color: green;"));
    ButtonHE->setStyleSheet(QStringLiteral("padding: 0px; color: #00c000;"));
    JvImgBtn_ClearELS = named("JvImgBtn_ClearELS", QString(), 253, 87, 20, 20);
    JvImgBtn_ClearELS->setToolTip(QStringLiteral("Clear"));
    JvImgBtn_ClearELS->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));

    connect(Button_VK_Select, &QPushButton::clicked, this,
            &VirtualKeyboardWindow::Button_VK_SelectClick);
    connect(ButtonQW, &QPushButton::clicked, this, &VirtualKeyboardWindow::ButtonQWClick);
    connect(ButtonMC, &QPushButton::clicked, this, &VirtualKeyboardWindow::ButtonMCClick);
    connect(ButtonHE, &QPushButton::clicked, this, &VirtualKeyboardWindow::ButtonHEClick);
    connect(JvImgBtn_ClearELS, &QPushButton::clicked, this,
            &VirtualKeyboardWindow::JvImgBtn_ClearELSClick);
}

// Raising and activating also bring an already open window to the front.
void VirtualKeyboardWindow::ToolButton_KeyboardClick() {
    show();
    raise();
    activateWindow();
}

void VirtualKeyboardWindow::Notify() {
    // Inner switches find the counter above zero and stay silent; for example, SelectScheme →
    // SelectLatinKeys runs Notify at a count of 1, and only SelectScheme's own Notify, at 0,
    // emits.
    if (switching_ == 0) emit settingsChanged();
}

// --- Switches -------------------------------------------------------------------------

void VirtualKeyboardWindow::SelectHebrewKeys() {
    // Re-selecting the current mode does nothing, so the term is not cleared.
    if (state_.Settings.KeyboardHebrew) return;
    ++switching_;
    state_.Settings.KeyboardHebrew = true;
    ButtonHE->setText(QStringLiteral("HE"));
    Edit_Transliteration->clear();
    TntEdit_Hebrew->clear();
    Edit_Transliteration->hide();
    TntEdit_Hebrew->show();
    const int scheme = state_.Settings.TranslitScheme;
    for (int k = 1; k <= qel::kKeyboardLetterKeys; ++k) {
        QPushButton* b = keys_[static_cast<std::size_t>(k)];
        const std::string latin = ToStd(b->text());
        b->setFont(HebrewKeyFont());
        // Converts each Latin caption to its Hebrew letter under the current scheme: 0 uses the CO
        // table, anything else the MC table.
        b->setText(
            HebrewText(scheme == 0 ? qel::LatinToHebrewCO(latin) : qel::LatinToHebrewMC(latin)));
    }
    --switching_;
    Notify();
}

void VirtualKeyboardWindow::SelectLatinKeys() {
    if (!state_.Settings.KeyboardHebrew) return;
    ++switching_;
    state_.Settings.KeyboardHebrew = false;
    ButtonHE->setText(QStringLiteral("TR"));
    Edit_Transliteration->clear();
    TntEdit_Hebrew->clear();
    TntEdit_Hebrew->hide();
    Edit_Transliteration->show();
    const int scheme = state_.Settings.TranslitScheme;
    for (int k = 1; k <= qel::kKeyboardLetterKeys; ++k) {
        QPushButton* b = keys_[static_cast<std::size_t>(k)];
        // The reverse of SelectHebrewKeys, so the captions come back to the Latin letters they had
        // before.
        const std::string hebrew = qel::WideToHebrew(ToU16(b->text()));
        b->setFont(LatinKeyFont());
        b->setText(
            FromStd(scheme == 0 ? qel::HebrewToLatinCO(hebrew) : qel::HebrewToLatinMC(hebrew)));
    }
    --switching_;
    Notify();
}

void VirtualKeyboardWindow::SelectAzerty() {
    SelectLayout(false);
}
void VirtualKeyboardWindow::SelectQwerty() {
    SelectLayout(true);
}

// Has no early return, so choosing the current layout still empties the term.
void VirtualKeyboardWindow::SelectLayout(bool qwerty) {
    ++switching_;
    const bool hebrew = state_.Settings.KeyboardHebrew;
    // Captions are rebuilt from the Latin key table, so Hebrew mode is left first and restored at
    // the end.
    SelectLatinKeys();
    state_.View.KeyboardQwerty = qwerty;
    ButtonQW->setText(qwerty ? QStringLiteral("QW") : QStringLiteral("AZ"));
    Edit_Transliteration->clear();
    const int scheme = state_.Settings.TranslitScheme;
    for (int k = 1; k <= qel::kKeyboardLetterKeys; ++k) {
        QPushButton* b = keys_[static_cast<std::size_t>(k)];
        // Visibility depends on layout and scheme together, so some keys may be hidden under one
        // scheme.
        b->setText(OneByteCaption(qel::KeyCaption(k, qwerty)));
        b->setVisible(qel::KeyShown(k, qwerty, scheme));
    }
    if (hebrew) SelectHebrewKeys();
    --switching_;
    Notify();
}

void VirtualKeyboardWindow::SelectSchemeCO() {
    SelectScheme(qel::SchemeCO);
}
void VirtualKeyboardWindow::SelectSchemeMC() {
    SelectScheme(qel::SchemeMC);
}

void VirtualKeyboardWindow::SelectScheme(int scheme) {
    // Returns before anything else, so choosing the current scheme keeps the term.
    if (state_.Settings.TranslitScheme == scheme) return;
    ++switching_;
    const bool hebrew = state_.Settings.KeyboardHebrew;
    // Converts the Hebrew captions back with the old scheme before the scheme value changes.
    SelectLatinKeys();
    state_.Settings.TranslitScheme = static_cast<std::uint8_t>(scheme);
    ButtonMC->setText(scheme == 0 ? QStringLiteral("CO") : QStringLiteral("MC"));
    Edit_Transliteration->clear();
    // The main window redraws its scheme grids when told of the change below.
    SelectLayout(state_.View.KeyboardQwerty);
    if (hebrew) SelectHebrewKeys();
    --switching_;
    Notify();
}

void VirtualKeyboardWindow::ButtonHEClick() {
    if (state_.Settings.KeyboardHebrew)
        SelectLatinKeys();
    else
        SelectHebrewKeys();
    FocusTermBox();
}

void VirtualKeyboardWindow::ButtonQWClick() {
    if (state_.View.KeyboardQwerty)
        SelectAzerty();
    else
        SelectQwerty();
    FocusTermBox();
}

void VirtualKeyboardWindow::ButtonMCClick() {
    // Toggles: scheme 1 goes to CO, and any other value goes to MC.
    if (state_.Settings.TranslitScheme == 1)
        SelectSchemeCO();
    else
        SelectSchemeMC();
    FocusTermBox();
}

// --- The term -------------------------------------------------------------------------

void VirtualKeyboardWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the window over its parent on each showing.
    if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
    FocusTermBox();
}

// The Hebrew box reads right to left and holds the letters in reading order, so the end of
// the term in reading order is the end of its text.
void VirtualKeyboardWindow::FocusTermBox() {
    // The switches run while the window is hidden; taking no focus then keeps them from grabbing
    // the keyboard.
    if (!isVisible()) return;
    QLineEdit* box = state_.Settings.KeyboardHebrew ? TntEdit_Hebrew : Edit_Transliteration;
    if (!box->isVisible()) return;
    box->setFocus();
    box->deselect();
    box->setCursorPosition(static_cast<int>(box->text().size()));
}

void VirtualKeyboardWindow::HebrewToLatinBox(const QString& hebrew) {
    SetLatinText(FromStd(
        qel::HebrewToLatin(qel::WideToHebrew(ToU16(hebrew)), state_.Settings.TranslitScheme)));
}

void VirtualKeyboardWindow::SetLatinText(const QString& latin) {
    // Lower-cases every Latin term, whether it came from a key or from the Hebrew side.
    Edit_Transliteration->setText(latin.toLower());
}

// In Hebrew mode the Hebrew box is never written here: the new Hebrew text goes through
// HebrewToLatinBox, and the Latin change then rebuilds the Hebrew box.
void VirtualKeyboardWindow::PressKey(int key) {
    const QString caption = keys_[static_cast<std::size_t>(key)]->text();
    if (state_.Settings.KeyboardHebrew) {
        int caret = 0;
        // Returns the text with any selection removed, and sets caret to where the insertion
        // belongs.
        const QString text = TntEdit_Hebrew->TextWithoutSelection(caret);
        const QString typed = key == kSpaceBar ? QStringLiteral(" ") : caption;
        HebrewToLatinBox(FromU16(qel::InsertWideText(ToU16(typed), ToU16(text), caret)));
        return;
    }
    // In Latin mode a selection is replaced by the typed caption; otherwise the caption is
    // inserted at the caret.
    QString text = Edit_Transliteration->text();
    int caret = Edit_Transliteration->cursorPosition();
    if (Edit_Transliteration->hasSelectedText()) {
        caret = Edit_Transliteration->selectionStart();
        text.remove(caret, Edit_Transliteration->selectedText().size());
    }
    text.insert(caret, key == kSpaceBar ? QStringLiteral(" ") : caption);
    SetLatinText(text);
}

void VirtualKeyboardWindow::Edit_TransliterationChange() {
    // Reset, then set just before setText, so that the Hebrew change handler, run synchronously by
    // setText, does not convert back to Latin. The flag stays set until another entry point clears
    // it.
    hebrewBoxRebuilding_ = false;
    const QString latin = Edit_Transliteration->text();
    const std::string hebrew =
        qel::LatinToHebrew(ToStd(latin), state_.Settings.TranslitScheme, true);
    // Moves the caret to the end of the term after each change.
    Edit_Transliteration->setCursorPosition(static_cast<int>(latin.size()));
    hebrewBoxRebuilding_ = true;
    TntEdit_Hebrew->setText(HebrewText(hebrew));
    // Runs the Hebrew handler directly for an empty term, since setting an empty box to empty may
    // emit no change.
    if (latin.isEmpty()) TntEdit_HebrewChange();
}

void VirtualKeyboardWindow::TntEdit_HebrewChange() {
    TntEdit_Hebrew->deselect();
    TntEdit_Hebrew->setCursorPosition(static_cast<int>(TntEdit_Hebrew->text().size()));
    FocusTermBox();
    // Only edits that did not come from the Latin rebuild go back to the Latin box.
    if (hebrewBoxRebuilding_) return;
    HebrewToLatinBox(TntEdit_Hebrew->text());
}

void VirtualKeyboardWindow::Button29Click() {
    hebrewBoxRebuilding_ = false;
    QLineEdit* box = state_.Settings.KeyboardHebrew ? TntEdit_Hebrew : Edit_Transliteration;
    QString text = box->text();
    if (box->hasSelectedText()) {
        text.remove(box->selectionStart(), box->selectedText().size());
    } else {
        // With no selection, deletes the character before the caret; at caret 0 nothing changes.
        const int at = box->cursorPosition() - 1;
        if (at < 0) return;
        text.remove(at, 1);
    }
    // A Hebrew-side deletion goes through HebrewToLatinBox, like a key press, so the Latin box
    // stays the master copy.
    if (state_.Settings.KeyboardHebrew) {
        HebrewToLatinBox(text);
    } else {
        SetLatinText(text);
        // Rebuilds the Hebrew box directly when the term becomes empty.
        if (text.isEmpty()) Edit_TransliterationChange();
    }
}

void VirtualKeyboardWindow::Button_VK_SelectClick() {
    // Hands over the Latin transliteration, never the Hebrew text; if there is no target box,
    // Enter does nothing.
    if (mainTransliteration_ != nullptr)
        mainTransliteration_->setText(Edit_Transliteration->text());
}

void VirtualKeyboardWindow::JvImgBtn_ClearELSClick() {
    hebrewBoxRebuilding_ = false;
    // Emptying the Latin box and rebuilding from it clears the Hebrew box too.
    SetLatinText(QString());
    Edit_TransliterationChange();
}

bool VirtualKeyboardWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses to the two term boxes are handled; all other events follow Qt's normal
    // route.
    if (event->type() != QEvent::KeyPress ||
        (watched != TntEdit_Hebrew && watched != Edit_Transliteration))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Backspace:
        // Delete acts like Backspace and removes the character before the caret, not the one after
        // it.
        case Qt::Key_Delete:
            Button29Click();
            FocusTermBox();
            // Returning true consumes the key so the box itself does not also edit the text.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Button_VK_SelectClick();
            return true;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qelui
