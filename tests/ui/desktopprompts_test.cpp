// The real message boxes behind the prompt seam: their titles, icons,
// buttons, and the keys that answer them.

#include "userprompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool yesIsDefault = false;
};

// Waits for the message box that the next call opens, records it, then
// presses key in it.
void answerNextBox(SeenBox &seen, Qt::Key key)
{
    QTimer::singleShot(0, [&seen, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        QTest::keyClick(box, key);
    });
}

} // namespace

TEST(UiDesktopPrompts, QuestionDefaultsToYesAndEscapeAnswersNo)
{
    DesktopPrompts prompts;
    SeenBox seen;
    answerNextBox(seen, Qt::Key_Return);
    EXPECT_TRUE(prompts.askYesNo(nullptr, QStringLiteral("Save changes to file?")));
    EXPECT_EQ(seen.title, "Quillet (Rus)");
    EXPECT_EQ(seen.text, "Save changes to file?");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 2);
    EXPECT_TRUE(seen.yesIsDefault);

    answerNextBox(seen, Qt::Key_Escape);
    EXPECT_FALSE(prompts.askYesNo(nullptr, QStringLiteral("Save changes to file?")));
}

TEST(UiDesktopPrompts, ReportsCarryTheirTitleIconAndFinalPeriod)
{
    DesktopPrompts prompts;
    struct Case
    {
        std::function<void(const QString &)> show;
        QString message, title, text;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[&](const QString &m) { prompts.platformError(nullptr, m); },
         "Stream write error", "Quillet (Rus)", "Stream write error.", QMessageBox::Critical},
        {[&](const QString &m) { prompts.platformError(nullptr, m); },
         "Failed to set data for ''", "Quillet (Rus)", "Failed to set data for ''", QMessageBox::Critical},
        {[&](const QString &m) { prompts.error(nullptr, m); },
         QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта."), "Error",
         QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта."), QMessageBox::Critical},
        {[&](const QString &m) { prompts.message(nullptr, m); },
         QString::fromUtf8("Отсутствует файл"), "Quillet (Rus)", QString::fromUtf8("Отсутствует файл"),
         QMessageBox::NoIcon},
    };
    for (const Case &c : cases) {
        SeenBox seen;
        answerNextBox(seen, Qt::Key_Return);
        c.show(c.message);
        EXPECT_EQ(seen.title, c.title) << c.message.toStdString();
        EXPECT_EQ(seen.text, c.text) << c.message.toStdString();
        EXPECT_EQ(seen.icon, c.icon) << c.message.toStdString();
        EXPECT_EQ(seen.buttons, 1) << c.message.toStdString();
    }
}
