#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace quillet::ui {

class FramedPlacement;
class UserPrompts;

// The About box: the program's name and version, the credits with their
// web addresses, and a close button. Centred over the main window the first
// time it is shown; afterwards it reopens where it was left.
class TAboutF : public QDialog
{
    Q_OBJECT
public:
    // Builds the hidden dialog with its credits; parent is the main window
    // it is first centred over. Web addresses open through prompts (which
    // must outlive the dialog), the desktop's in the first form.
    explicit TAboutF(QWidget *parent = nullptr);
    explicit TAboutF(UserPrompts &prompts, QWidget *parent = nullptr);

    // Returns the credits: ten lines, each ended by CR LF, the first
    // "Quillet (Rus) 1.0"; each web address stands alone on its line.
    static QString CreditsText();

    // Shows or hides the box, returning to the last position after the
    // first showing.
    void setVisible(bool visible) override;

protected:
    // Opens a web address of the credits on a left-button press; the box
    // then handles the press as usual.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void BitBtn1Click();

private:
    void FormCreate();

    QLabel *Label1 = nullptr;
    QTextBrowser *RichEdit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    bool m_shownBefore = false;
    QPoint m_lastPos;
    FramedPlacement *m_placement = nullptr;
    UserPrompts &m_prompts;
};

} // namespace quillet::ui
