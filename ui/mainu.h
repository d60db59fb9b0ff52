#pragma once

// The main window: the document table, toolbar, menu and the start-up
// sequence. Handlers are named after the control and event they serve and
// leave the work to the open document and the table model.

#include "document/documentcommands.h"
#include "shell/fileassociation.h"
#include "ui/promptreporter.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QStatusBar;
class QToolBar;



namespace quillet::ui {

class ContentModel;
class ContentTable;
class EditCommands;
class FramedPlacement;
class HintManager;
class MemoryCommands;
class TAboutF;
class TFonts;
class RecentMenu;
class RecoveryCommands;
class ReviewCommands;
class SourceColumn;
class SourceUpdateCommand;
class SpellingView;
class TokenPicker;
class UnwritableStatus;
class TranslationEditor;
class UserPrompts;

class TMainF : public QMainWindow
{
    Q_OBJECT
public:
    // arguments: the program's command line as the system passed it (the
    // file system's bytes, whatever their encoding), the program itself
    // first; the second entry, when present, is the file opened at start-up.
    explicit TMainF(std::vector<std::string> arguments, QWidget *parent = nullptr);
    // The same with the command line as text, each argument turned into the
    // file system's encoding.
    explicit TMainF(const QStringList &arguments = {}, QWidget *parent = nullptr);
    // The two forms above show the desktop's dialogs; these show prompts
    // (which must outlive the window), for the window and all its parts.
    TMainF(std::vector<std::string> arguments, UserPrompts &prompts, QWidget *parent = nullptr);
    TMainF(const QStringList &arguments, UserPrompts &prompts, QWidget *parent = nullptr);
    ~TMainF() override;

    // Hands over the two dialogs the program created after the window; the
    // window shows them modally and does not own them.
    void setDialogs(TFonts *fonts, TAboutF *about);

    // Makes the association item and its start-up mark act on association
    // (the platform's unless set). Set it before the window is first shown.
    void setAssociation(const shell::FileAssociation &association);

    // Makes the window's file reads and writes (the document, the source
    // text and its memory, the recent-files list, the font map at start-up)
    // spend limits (not owned; it must outlive their use); nullptr, the
    // default, is no limits.
    void setIoLimits(files::IoLimits *limits);

    // The open document (rows, CurrentFileName, Modified).
    document::OpenDocument &document() { return m_commands->document(); }
    ContentModel *contentModel() const { return m_model; }
    // The source text and the rows' states against it.
    SourceColumn *sourceColumn() const { return m_sourceColumn; }
    // The rows' marks and note (Edit menu), and File > Update From New Source.
    ReviewCommands *reviewCommands() const { return m_reviewCommands; }
    SourceUpdateCommand *sourceUpdate() const { return m_sourceUpdate; }
    // The translation memory, its suggestions and the checks' settings.
    MemoryCommands *memoryCommands() const { return m_memoryCommands; }
    // Spelling of the texts.
    SpellingView *spelling() const { return m_spelling; }

    // The recent-files list as the window holds it (the file system's
    // bytes, newest first); the "Open Recent" items show it.
    const std::vector<std::string> &recentFiles() const { return RecentFiles; }
    // The token list.
    TokenPicker *tokenPicker() const { return m_tokenPicker; }
    // View > Translation Editor and its pane.
    TranslationEditor *translationEditor() const { return m_translationEditor; }
    // The journal of unsaved changes and the recovery of sessions left.
    RecoveryCommands *recovery() const { return m_recovery; }

    // Rewrites the recent-files list with path first (putFirst) or without
    // it. Throws PlatformError when the list cannot be written.
    void StoreRecentList(const std::string &path, bool putFirst);

    // Runs the close handling: asks "Save changes to file?" when Modified.
    // Returns false when the window must stay open (the save on Yes failed
    // or its dialog was cancelled).
    bool FormClose();

public slots:
    // The start-up sequence; runs once, at the first activation.
    void FormActivate();
    void ToolButton1Click();  // New
    void ToolButton3Click();  // Open
    void ToolButton6Click();  // Save
    void Seveas1Click();      // Save as
    void ToolButton8Click();  // Add row
    void ToolButton10Click(); // Delete row
    void Exit1Click();
    void ChengeFont1Click();
    void ToolButton12Click();
    void asf1Click();
    // The table's contents changed: the row edits that made the change have
    // set Modified to 1 (a read's command resets it after), and the
    // caption's mark of unsaved work follows it.
    void ContentStringsChange();
    // Opens the recent file of item, or drops it from the list when missing.
    void OpenRecentItem(QAction *item);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void buildMenu();
    void buildLookAlikeView();
    void buildToolBar();
    void placeAsDesigned();
    QAction *toolButton(const char *name, const char *hint, int image);
    // Runs command; a PlatformError from it is shown as the platform's error
    // report. Returns whether command ran to its end.
    bool guarded(const std::function<void()> &command);
    // Sets the caption, with the mark of unsaved work when Modified is 1.
    void showCaption(const QString &caption);
    void reportRefusal(const QString &message);

    // Fields of the window.
    std::vector<std::string> RecentFiles;

    // Controls, with the names the window's design gives them; each has
    // its name as its object name, by which tests find it.
    QToolBar *sToolBar1 = nullptr;
    ContentTable *Content = nullptr;
    QStatusBar *sStatusBar1 = nullptr;
    HintManager *sHintManager1 = nullptr;
    QMenu *file1 = nullptr;
    QMenu *Edit1 = nullptr;
    QMenu *View1 = nullptr; // View > Preview, Cyrillic Look-alikes
    QAction *CyrillicLookAlikes1 = nullptr;
    QMenu *OpenRecent1 = nullptr;
    QAction *Open1 = nullptr;   // File > New
    QAction *Open2 = nullptr;   // File > Open
    QAction *Seve1 = nullptr;   // File > Save
    QAction *Seveas1 = nullptr; // File > Save as ...
    QAction *Exit1 = nullptr;
    QAction *ChengeFont1 = nullptr;
    QAction *addName1 = nullptr;
    QAction *DelName1 = nullptr;
    QAction *asf1 = nullptr;
    QAction *About1 = nullptr;
    QAction *ToolButton1 = nullptr;  // New
    QAction *ToolButton3 = nullptr;  // Open File
    QAction *ToolButton6 = nullptr;  // Save File
    QAction *ToolButton8 = nullptr;  // add string
    QAction *ToolButton10 = nullptr; // Delete current string
    QAction *ToolButton12 = nullptr; // About

    // The commands' side of the window: their questions, the recent list
    // and the views of the rows.
    class CommandSide;
    UserPrompts &m_prompts;
    std::unique_ptr<CommandSide> m_side;
    std::unique_ptr<document::DocumentCommands> m_commands;
    ContentModel *m_model = nullptr;
    TokenPicker *m_tokenPicker = nullptr; // the token list ListBox1, its hints and what choosing does
    PromptReporter m_reporter;
    GXT2Rus::Reporter *m_previousReporter = nullptr;
    std::vector<std::string> m_arguments;
    TFonts *m_fonts = nullptr;
    TAboutF *m_about = nullptr;
    RecentMenu *m_recent = nullptr;
    EditCommands *m_editCommands = nullptr; // undo, redo, find, replace, go to name
    SourceColumn *m_sourceColumn = nullptr;
    ReviewCommands *m_reviewCommands = nullptr;
    SourceUpdateCommand *m_sourceUpdate = nullptr;
    UnwritableStatus *m_unwritable = nullptr;
    TranslationEditor *m_translationEditor = nullptr;
    RecoveryCommands *m_recovery = nullptr;
    MemoryCommands *m_memoryCommands = nullptr;
    SpellingView *m_spelling = nullptr;
    shell::FileAssociation m_association;
    bool m_started = false;
    bool m_sized = false;
    FramedPlacement *m_placement = nullptr;
};

} // namespace quillet::ui
