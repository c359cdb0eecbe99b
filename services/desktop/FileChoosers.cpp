#include "services/desktop/FileChoosers.h"

#include "services/desktop/AlertBox.h"
#include "services/desktop/ChooserProcess.h"
#include "services/desktop/EditorWindowTie.h"
#include "services/desktop/InputShield.h"

namespace
{
int flagsFor (const PromptLayer::FileRequest& request)
{
    int flags = juce::FileBrowserComponent::canSelectFiles;

    if (request.mode == PromptLayer::FileRequest::Mode::save)
    {
        flags |= juce::FileBrowserComponent::saveMode;

        if (request.warnAboutOverwriting)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
    }
    else
    {
        flags |= juce::FileBrowserComponent::openMode;
    }

    return flags;
}

// As the framework's chooser takes its patterns: blank ones match everything.
juce::String patternsFor (const PromptLayer::FileRequest& request)
{
    return request.patterns.containsNonWhitespaceChars() ? request.patterns : juce::String ("*");
}

std::optional<juce::File> fileOrNothing (const juce::File& file)
{
    return file == juce::File() ? std::nullopt : std::optional<juce::File> (file);
}

//==============================================================================
// The system's dialog, a child process (ChooserProcess): nothing of it is
// modal, and it keeps the owner's area from nothing. Its windows are tied to
// the owner's editor, and the dialog is told the host's window it belongs
// to. Ending it kills the process, which is reaped.
class SystemFileChooser final : public OpenFileChooser
{
public:
    SystemFileChooser (const PromptLayer::FileRequest& request, Answer a)
        : OpenFileChooser (request.owner, std::move (a)),
          tie (request.owner != nullptr ? EditorWindowTie::findFor (*request.owner) : nullptr)
    {
        ChooserProcess::Request dialog;
        dialog.save = request.mode == PromptLayer::FileRequest::Mode::save;
        dialog.confirmOverwrite = request.warnAboutOverwriting;
        dialog.title = request.title;
        dialog.initialLocation = request.initialLocation;
        dialog.patterns = request.patterns;
        dialog.parentWindow = tie != nullptr ? tie->getHostWindow() : 0;

        process = ChooserProcess::start (dialog, [this] (std::optional<juce::File> chosen)
        {
            // The process has ended by itself (and is reaped); the part that
            // ran it lives on until this chooser is deleted: deleting it here
            // would pull it from under its own call.
            untie();
            finish (std::move (chosen));
        });

        if (process != nullptr && tie != nullptr)
            tie->tieProcess (process->getProcessId());
    }

    ~SystemFileChooser() override { close(); }

    // False when no dialog could be started.
    [[nodiscard]] bool isRunning() const noexcept { return process != nullptr; }

    juce::Component* getWindow() override { return nullptr; }

protected:
    void close() override
    {
        untie();
        process.reset();
    }

private:
    void untie()
    {
        if (tie != nullptr && process != nullptr)
            tie->untieProcess (process->getProcessId());
    }

    juce::WeakReference<EditorWindowTie> tie;
    std::unique_ptr<ChooserProcess> process;
};

//==============================================================================
// The framework's chooser window, made and placed as the framework makes and
// places it, without its modal state: its buttons are taken over, and so are
// the questions it asks (replacing a file, a new folder's name), which are
// alert boxes of this chooser. While it is up the owner's area takes no mouse
// input, and a click or key there brings it to the front.
class FileChooserWindow final : public OpenFileChooser
{
public:
    FileChooserWindow (const PromptLayer::FileRequest& request, Answer a)
        : OpenFileChooser (request.owner, std::move (a)),
          warnAboutOverwriting (request.mode == PromptLayer::FileRequest::Mode::save && request.warnAboutOverwriting),
          filter (patternsFor (request), {}, {}),
          browser (flagsFor (request), request.initialLocation, &filter, nullptr),
          box (request.title, {}, browser, warnAboutOverwriting,
               browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
        takeOverButtons();

        shield.onClick = [this] { bringForward(); };
        shield.onKey = [this] (const juce::KeyPress&) { bringForward(); };
        owner.onAreaChanged = [this]
        {
            shieldTheArea();
            tieToTheEditor();
        };
        shieldTheArea();

        box.centreWithDefaultSize (nullptr);

        if (! tieToTheEditor())
            box.setVisible (true);

        box.grabKeyboardFocus();
    }

    ~FileChooserWindow() override { close(); }

    juce::Component* getWindow() override { return &box; }

protected:
    // Off the screen, the shield away, a question too.
    void close() override
    {
        if (question != nullptr)
            question->end();

        shield.uncover();

        if (tie != nullptr)
            tie->untie (box);

        tie = nullptr;
        box.setVisible (false);
    }

private:
    // Tied to the window of the owner's editor, once the owner is in one:
    // true then.
    bool tieToTheEditor()
    {
        if (tie == nullptr && isOpen() && owner.get() != nullptr)
            if ((tie = EditorWindowTie::findFor (*owner.get())) != nullptr)
                tie->tie (box);

        return tie != nullptr;
    }

    // The editor's frontmost window (the chooser, or a question of it) to
    // the front, with the keys.
    void bringForward()
    {
        if (tie == nullptr || ! tie->bringFrontmostForward())
            box.toFront (true);
    }

    // The shield over the owner's area as it is now, if any.
    void shieldTheArea()
    {
        if (auto* area = owner.getArea(); area != nullptr && isOpen())
            shield.cover (*area);
        else
            shield.uncover();
    }

    // The window's content holds the browser and its buttons, known by their
    // texts: the browser's action verb, "Cancel", "New Folder".
    void takeOverButtons()
    {
        auto* content = box.getContentComponent();
        jassert (content != nullptr);

        for (auto* child : content->getChildren())
        {
            auto* button = dynamic_cast<juce::TextButton*> (child);

            if (button == nullptr)
                continue;

            const auto text = button->getButtonText();

            if (text == browser.getActionVerb())
                button->onClick = [this] { chosen(); };
            else if (text == TRANS ("Cancel"))
                button->onClick = [this] { choose (false); };
            else if (text == TRANS ("New Folder"))
                button->onClick = [this] { askForNewFolder(); };
        }
    }

    void chosen()
    {
        const auto file = browser.getSelectedFile (0);

        if (! (warnAboutOverwriting && browser.isSaveMode() && file.exists()))
        {
            choose (true);
            return;
        }

        ask (AlertBox::makeWindow (juce::MessageBoxIconType::WarningIcon, TRANS ("File already exists"),
                                   TRANS ("There's already a file called: FLNM").replace ("FLNM", file.getFullPathName())
                                       + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                   { TRANS ("Overwrite"), TRANS ("Cancel") }, &box),
             [this] (int result)
             {
                 if (result != 0)
                     choose (true);
             });
    }

    void askForNewFolder()
    {
        if (! browser.getRoot().isDirectory())
            return;

        auto window = std::make_unique<juce::AlertWindow> (TRANS ("New Folder"),
                                                           TRANS ("Please enter the name for the folder"),
                                                           juce::MessageBoxIconType::NoIcon, &box);
        window->addTextEditor ("Folder Name", {}, {}, false);
        window->addButton (TRANS ("Create Folder"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

        ask (std::move (window), [this] (int result)
        {
            if (result != 0 && question != nullptr)
                createFolder (question->getWindow().getTextEditorContents ("Folder Name"));
        });
    }

    void createFolder (const juce::String& typedName)
    {
        const auto name = juce::File::createLegalFileName (typedName);

        if (name.isEmpty())
            return;

        if (! browser.getRoot().getChildFile (name).createDirectory())
            ask (AlertBox::makeWindow (juce::MessageBoxIconType::WarningIcon, TRANS ("New Folder"),
                                       TRANS ("Couldn't create the folder!"), { TRANS ("OK") }, &box),
                 nullptr);

        browser.refresh();
    }

    // One question at a time; the one answered before is deleted here, never
    // from inside its own answer.
    void ask (std::unique_ptr<juce::AlertWindow> window, AlertBox::Answer onQuestionAnswered)
    {
        question = std::make_unique<AlertBox> (std::move (window), &box, std::move (onQuestionAnswered));
    }

    // The answer of the window's buttons: the selected file, or none.
    void choose (bool withFile)
    {
        if (! isOpen())
            return;

        std::optional<juce::File> file;

        if (withFile && browser.getNumSelectedFiles() > 0)
            file = fileOrNothing (browser.getSelectedFile (0));

        close();
        finish (file);
    }

    const bool warnAboutOverwriting;
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
    InputShield shield;
    std::unique_ptr<AlertBox> question;
    juce::WeakReference<EditorWindowTie> tie;
};
} // namespace

//==============================================================================
OpenFileChooser::OpenFileChooser (juce::Component* o, Answer a) : owner (o), onAnswer (std::move (a))
{
    owner.onDeleted = [this]
    {
        end();

        // It may delete this chooser.
        if (const auto gone = onOwnerGone)
            gone();
    };
}

std::unique_ptr<OpenFileChooser> OpenFileChooser::launch (const PromptLayer::FileRequest& request, Answer onAnswer)
{
    if (ChooserProcess::isAvailable())
        if (auto system = std::make_unique<SystemFileChooser> (request, onAnswer); system->isRunning())
            return system;

    return std::make_unique<FileChooserWindow> (request, std::move (onAnswer));
}

void OpenFileChooser::end()
{
    open = false;
    onAnswer = nullptr;
    owner.stopWatching();
    close();
}

void OpenFileChooser::dismiss()
{
    if (! open)
        return;

    close();
    finish (std::nullopt);
}

void OpenFileChooser::finish (std::optional<juce::File> chosen)
{
    if (! open)
        return;

    open = false;
    owner.stopWatching();

    // The callback may delete this chooser.
    if (const auto callback = std::exchange (onAnswer, nullptr))
        callback (std::move (chosen));
}
