#include "services/desktop/InputShield.h"
#include "services/desktop/PromptLayer.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/SystemDialogs.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The prompts as the editors get them: the framework's alert windows and file
// choosers, made and shown as its asynchronous ones are, but never in its
// process-wide modal state (JUCE's VST2 wrapper defers deleting an editor
// while anything is modal, past the host's window, which ends the host). On
// a virtual X server of each test's own; input goes through the windows'
// peers, as the system sends it.

namespace
{
bool nothingIsModal()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

// A window of the desktop holding a page, on which a button is the prompts'
// owner: the window is the area a prompt of the button keeps the mouse from.
class OwnerWindow
{
public:
    OwnerWindow()
    {
        page.setBounds (0, 0, 400, 300);
        control.setBounds (40, 40, 120, 30);
        control.onClick = [this] { ++clicks; };
        page.addAndMakeVisible (control);
        window.addAndMakeVisible (page);
        window.setBounds (100, 100, 400, 300);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~OwnerWindow() { window.removeFromDesktop(); }

    // The shield over the window, when one is up.
    InputShield* shield()
    {
        for (auto* child : window.getChildren())
            if (auto* s = dynamic_cast<InputShield*> (child))
                return s;

        return nullptr;
    }

    juce::Component window, page;
    juce::TextButton control { "control" };
    int clicks = 0;
};

// A click at the centre of a component, through its window's peer.
void clickOn (juce::Component& component)
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    auto* top = component.getTopLevelComponent();
    auto* peer = top->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = top->getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();

    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::ModifierKeys() })
    {
        // Far apart: never a double click.
        time += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
}

// A key typed into a window, through its peer.
void typeInto (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
}

std::vector<juce::TextButton*> buttonsOf (juce::Component& component)
{
    std::vector<juce::TextButton*> found;

    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            found.push_back (button);

        for (auto* inner : buttonsOf (*child))
            found.push_back (inner);
    }

    return found;
}

juce::TextButton* buttonOf (juce::Component& component, const juce::String& text)
{
    for (auto* button : buttonsOf (component))
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

// A window of the desktop, of a kind and name, that is showing.
template <typename Kind>
Kind* showingWindow (const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Kind*> (desktop.getComponent (i)))
            if (window->isShowing() && window->getName() == name)
                return window;

    return nullptr;
}

juce::Image pictureOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Off the screen: hidden, or deleted (what ended may be deleted at once).
bool offScreen (juce::Component* c)
{
    return c == nullptr || ! c->isShowing();
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

// What a user sees of an alert window: where it is, what it says, its
// buttons and where they are, whether it stays on top, and its picture.
struct AlertLooks
{
    juce::Rectangle<int> bounds;
    juce::String title, description; // the title, then the text
    juce::StringArray buttons;
    std::vector<juce::Rectangle<int>> buttonBounds;
    bool onTop = false;

    explicit AlertLooks (juce::AlertWindow& w)
        : bounds (w.getScreenBounds()), title (w.getName()), description (w.getDescription()), onTop (w.isAlwaysOnTop())
    {
        for (auto* b : buttonsOf (w))
        {
            buttons.add (b->getButtonText());
            buttonBounds.push_back (b->getBounds());
        }
    }

    bool operator== (const AlertLooks& o) const
    {
        return bounds == o.bounds && title == o.title && description == o.description && buttons == o.buttons
               && buttonBounds == o.buttonBounds && onTop == o.onTop;
    }
};

class PromptWindows : public ::testing::Test
{
protected:
    void TearDown() override
    {
        prompts.reset();
        MessagePump::run (50);
    }

    // The open alert windows.
    std::vector<juce::AlertWindow*> alerts() { return prompts->getOpenAlerts(); }

    juce::AlertWindow* onlyAlert()
    {
        const auto open = alerts();
        return open.size() == 1 ? open[0] : nullptr;
    }

    bool waitForFocus (juce::Component& window)
    {
        return MessagePump::runUntil ([&window] { return window.hasKeyboardFocus (true); });
    }

    std::unique_ptr<AlertWindowPrompts> prompts = std::make_unique<AlertWindowPrompts>();
    OwnerWindow owner;
    std::vector<bool> answers;
    std::function<void (bool)> recordAnswer = [this] (bool yes) { answers.push_back (yes); };
};
} // namespace

// The box is the one the framework's asynchronous alert box shows, in every
// visible respect, with its owner and without one; but nothing is modal while
// it is up, and it has the keyboard focus as the modal one takes it.
TEST_F (PromptWindows, AnAlertIsTheFrameworksOwnBoxWithoutTheModalState)
{
    if (OwnXServer::ranThisTestThere())
        return;

    struct Case
    {
        const char* what;
        bool question;
        juce::Component* owner;
    };

    // The pointer away from where the boxes go: a button under it is lit.
    juce::Desktop::setMousePosition ({ 0, 0 });
    MessagePump::run (50);

    for (const auto& c : { Case { "a question of the button", true, &owner.control },
                           Case { "a notice of the button", false, &owner.control },
                           Case { "a notice without owner", false, nullptr } })
    {
        const juce::String title = "Deletion of local data", text = "Do you really want to proceed?";
        auto options = juce::MessageBoxOptions()
                           .withIconType (c.question ? juce::MessageBoxIconType::QuestionIcon
                                                     : juce::MessageBoxIconType::WarningIcon)
                           .withTitle (title)
                           .withMessage (text)
                           .withButton (c.question ? "Yes" : "OK")
                           .withAssociatedComponent (c.owner);

        if (c.question)
            options = options.withButton ("Cancel");

        juce::AlertWindow::showAsync (options, nullptr);
        auto* theirs = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (theirs, nullptr) << c.what;
        const AlertLooks framework (*theirs);
        // Its picture once it has the keyboard focus (its default button is
        // drawn so), as ours is compared once it has it.
        ASSERT_TRUE (waitForFocus (*theirs)) << c.what;
        const auto frameworkPicture = pictureOf (*theirs);

        if (c.question)
            prompts->askToConfirm (PromptLayer::Kind::question, title, text, "Yes", "Cancel", c.owner, recordAnswer);
        else
            prompts->showNotice (PromptLayer::Kind::warning, title, text, "OK", c.owner);

        juce::Component::SafePointer<juce::AlertWindow> ours = onlyAlert();
        ASSERT_NE (ours, nullptr) << c.what;
        EXPECT_TRUE (AlertLooks (*ours) == framework) << c.what << ": at " << ours->getScreenBounds().toString()
                                                      << " against " << framework.bounds.toString();
        EXPECT_TRUE (ours->isShowing()) << c.what;

        theirs->exitModalState (0);
        MessagePump::run (50);
        EXPECT_TRUE (nothingIsModal()) << c.what;
        EXPECT_TRUE (waitForFocus (*ours)) << c.what;
        EXPECT_TRUE (samePicture (pictureOf (*ours), frameworkPicture)) << c.what;
        EXPECT_EQ (owner.shield() != nullptr, c.owner != nullptr) << c.what;

        prompts->dismissPromptsOf (owner.window);
        prompts->dismissUnowned();
        EXPECT_TRUE (alerts().empty()) << c.what;
        EXPECT_TRUE (offScreen (ours)) << c.what;
    }

    EXPECT_EQ (answers, std::vector<bool> { false }) << "the dismissed question answers no, once";
}

// A click on a button, Return, Escape and a button's first letter answer as
// they answer the framework's box: once, the box then off the screen.
TEST_F (PromptWindows, TheButtonsAndTheirKeysAnswer)
{
    if (OwnXServer::ranThisTestThere())
        return;

    struct Case
    {
        const char* what;
        bool question;
        std::function<void (juce::AlertWindow&)> act;
        std::vector<bool> answered; // a notice answers nothing
    };

    const auto click = [] (const char* text)
    {
        return [text] (juce::AlertWindow& w)
        {
            auto* button = buttonOf (w, text);
            ASSERT_NE (button, nullptr) << text;
            clickOn (*button);
        };
    };
    const auto key = [] (juce::KeyPress k) { return [k] (juce::AlertWindow& w) { typeInto (w, k); }; };
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);

    const Case cases[] = {
        { "a click on Yes", true, click ("Yes"), { true } },
        { "a click on Cancel", true, click ("Cancel"), { false } },
        { "Return", true, key (returnKey), { true } },
        { "Escape", true, key (escapeKey), { false } },
        { "y", true, key (juce::KeyPress ('y')), { true } },
        { "c", true, key (juce::KeyPress ('c')), { false } },
        { "a click on OK", false, click ("OK"), {} },
        { "Return on a notice", false, key (returnKey), {} },
        { "Escape on a notice", false, key (escapeKey), {} },
    };

    for (const auto& c : cases)
    {
        answers.clear();

        if (c.question)
            prompts->askToConfirm (PromptLayer::Kind::question, "Question", "Sure?", "Yes", "Cancel", &owner.control,
                                   recordAnswer);
        else
            prompts->showNotice (PromptLayer::Kind::information, "Notice", "Done.", "OK", &owner.control);

        auto* box = onlyAlert();
        ASSERT_NE (box, nullptr) << c.what;
        ASSERT_TRUE (waitForFocus (*box)) << c.what;
        c.act (*box);

        EXPECT_TRUE (MessagePump::runUntil ([this] { return alerts().empty(); })) << c.what;
        MessagePump::run (50);
        EXPECT_EQ (answers, c.answered) << c.what;
        EXPECT_TRUE (nothingIsModal()) << c.what;
        EXPECT_EQ (owner.shield(), nullptr) << c.what;
    }
}

// While a prompt of the button is up, the window it lies in takes no click (a
// click brings the box to the front instead) and a key typed there goes to
// the box; once it answered, the page takes clicks again. Nothing is modal.
TEST_F (PromptWindows, TheOwnersAreaTakesNoInputWhileItsPromptIsUp)
{
    if (OwnXServer::ranThisTestThere())
        return;

    clickOn (owner.control);
    ASSERT_EQ (owner.clicks, 1);

    prompts->askToConfirm (PromptLayer::Kind::question, "Question", "Sure?", "Yes", "Cancel", &owner.control,
                           recordAnswer);
    auto* box = onlyAlert();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (owner.shield(), nullptr);
    EXPECT_TRUE (nothingIsModal());

    clickOn (owner.control);
    EXPECT_EQ (owner.clicks, 1) << "a click reached the page under a prompt";
    EXPECT_TRUE (box->isShowing());
    EXPECT_TRUE (answers.empty());

    // A key meant for the page: as when its window has the focus.
    owner.shield()->grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::runUntil ([this] { return owner.shield()->hasKeyboardFocus (false); }));
    typeInto (owner.window, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (MessagePump::runUntil ([this] { return ! answers.empty(); }));
    EXPECT_EQ (answers, std::vector<bool> { false });
    EXPECT_TRUE (alerts().empty());

    clickOn (owner.control);
    EXPECT_EQ (owner.clicks, 2);
}

// An owner that asks before it is placed (an overlay reporting a broken file
// while it is made) has the shield over the window it is then placed in.
TEST_F (PromptWindows, AnOwnerPlacedAfterItAskedHasItsNewAreaShielded)
{
    if (OwnXServer::ranThisTestThere())
        return;

    juce::Component late;
    late.setBounds (200, 100, 100, 100);
    prompts->showNotice (PromptLayer::Kind::plain, "Notice", "Broken.", "OK", &late);
    ASSERT_NE (onlyAlert(), nullptr);

    owner.page.addAndMakeVisible (late);
    ASSERT_NE (owner.shield(), nullptr) << "the window it was placed in is not shielded";
    clickOn (owner.control);
    EXPECT_EQ (owner.clicks, 0) << "a click reached the page under a prompt";

    owner.page.removeChildComponent (&late);
    EXPECT_EQ (owner.shield(), nullptr);
    prompts->dismissPromptsOf (late);
    EXPECT_TRUE (alerts().empty());
}

// Dismissing the prompts of a component ends those of it and of what it
// holds: a question answers no, once, and nothing stays on the screen; the
// prompts of others and those without owner stay until theirs are dismissed.
// What a dismissed answer opens for the same owner ends too.
TEST_F (PromptWindows, DismissingAnOwnersPromptsAnswersNoAndLeavesNothing)
{
    if (OwnXServer::ranThisTestThere())
        return;

    OwnerWindow other;
    std::vector<bool> otherAnswers;
    int reopened = 0;

    prompts->askToConfirm (PromptLayer::Kind::question, "First", "Sure?", "Yes", "Cancel", &owner.control,
                           [&] (bool yes)
                           {
                               answers.push_back (yes);
                               ++reopened;
                               prompts->askToConfirm (PromptLayer::Kind::question, "Again", "Sure?", "Yes", "Cancel",
                                                      &owner.control, recordAnswer);
                           });
    prompts->showNotice (PromptLayer::Kind::information, "Notice", "Done.", "OK", &owner.page);
    prompts->askToConfirm (PromptLayer::Kind::question, "Other", "Sure?", "Yes", "Cancel", &other.control,
                           [&] (bool yes) { otherAnswers.push_back (yes); });
    prompts->showNotice (PromptLayer::Kind::plain, "Unowned", "Done.", "OK", nullptr);
    ASSERT_EQ (alerts().size(), 4u);

    std::vector<juce::Component::SafePointer<juce::AlertWindow>> windows;

    for (auto* w : alerts())
        windows.emplace_back (w);

    prompts->dismissPromptsOf (owner.window);

    EXPECT_EQ (answers, std::vector<bool> { false });
    EXPECT_EQ (reopened, 1);
    EXPECT_TRUE (offScreen (windows[0]));
    EXPECT_TRUE (offScreen (windows[1]));
    EXPECT_EQ (owner.shield(), nullptr);
    ASSERT_EQ (alerts().size(), 2u) << "the question the answer opened stayed";
    EXPECT_EQ (alerts()[0]->getName(), "Other");
    EXPECT_EQ (alerts()[1]->getName(), "Unowned");
    EXPECT_TRUE (nothingIsModal());

    prompts->dismissUnowned();
    ASSERT_EQ (alerts().size(), 1u);
    EXPECT_EQ (alerts()[0]->getName(), "Other");
    EXPECT_TRUE (otherAnswers.empty());

    prompts->dismissPromptsOf (other.page);
    EXPECT_EQ (otherAnswers, std::vector<bool> { false });
    EXPECT_TRUE (alerts().empty());
    EXPECT_EQ (answers, std::vector<bool> { false }) << "the question opened during the dismissal answered";
}

// An owner deleted while its prompts are up ends them without an answer.
TEST_F (PromptWindows, AnOwnerDeletedFirstEndsItsPromptsUnanswered)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // The chooser's window, whatever the machine has installed.
    const WithoutSystemDialogs frameworksChooser;
    ASSERT_TRUE (frameworksChooser.isReady());

    auto doomed = std::make_unique<juce::TextButton> ("doomed");
    doomed->setBounds (200, 40, 100, 30);
    owner.page.addAndMakeVisible (*doomed);
    std::optional<std::optional<juce::File>> chosen;

    prompts->askToConfirm (PromptLayer::Kind::question, "Question", "Sure?", "Yes", "Cancel", doomed.get(),
                           recordAnswer);
    PromptLayer::FileRequest request;
    request.title = "Choose";
    request.owner = doomed.get();
    prompts->chooseFile (request, [&] (std::optional<juce::File> f) { chosen = f; });
    juce::Component::SafePointer<juce::AlertWindow> box = onlyAlert();
    ASSERT_NE (box, nullptr);
    juce::Component::SafePointer<juce::Component> chooserWindow = prompts->getChooserWindow();
    ASSERT_NE (chooserWindow, nullptr);

    doomed.reset();
    EXPECT_TRUE (alerts().empty());
    EXPECT_TRUE (offScreen (box));
    EXPECT_FALSE (prompts->isChoosingFile());
    EXPECT_TRUE (offScreen (chooserWindow));
    EXPECT_EQ (owner.shield(), nullptr);
    MessagePump::run (100);
    EXPECT_TRUE (answers.empty());
    EXPECT_FALSE (chosen.has_value());
}

// Without zenity and kdialog on the path, the chooser is the framework's own
// window, placed as the framework places it, without the modal state: its
// buttons answer (Cancel nothing, Save the file), a save over a file asks
// first (its question not modal either), its "New Folder" makes one, and
// dismissing its owner's prompts answers nothing and takes it off the screen.
TEST_F (PromptWindows, TheChooserWindowIsTheFrameworksOwnWithoutTheModalState)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // Before the framework first looks for a system dialog in this process.
    const WithoutSystemDialogs frameworksChooser;
    ASSERT_TRUE (frameworksChooser.isReady());
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "a system dialog on the test's path";

    const auto folder = juce::File::createTempFile ("chooser");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("existing.zip");
    ASSERT_TRUE (existing.replaceWithText ("x"));

    PromptLayer::FileRequest request;
    request.mode = PromptLayer::FileRequest::Mode::save;
    request.title = "File to be exported";
    request.initialLocation = folder.getChildFile ("export.zip");
    request.patterns = "*.zip";
    request.warnAboutOverwriting = true;
    request.owner = &owner.control;

    // The framework's own, for where it goes.
    juce::Rectangle<int> frameworkBounds;
    {
        juce::FileChooser theirs (request.title, request.initialLocation, request.patterns, false);
        theirs.launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                            [] (const juce::FileChooser&) {});
        auto* modal = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (modal, nullptr);
        frameworkBounds = modal->getScreenBounds();
    }
    MessagePump::run (50);
    ASSERT_TRUE (nothingIsModal());

    std::vector<std::optional<juce::File>> chosen;
    const auto open = [&]
    {
        prompts->chooseFile (request, [&] (std::optional<juce::File> f) { chosen.push_back (f); });
        auto* window = dynamic_cast<juce::FileChooserDialogBox*> (prompts->getChooserWindow());
        EXPECT_NE (window, nullptr);
        return window;
    };
    const auto browserOf = [] (juce::Component& window)
    {
        juce::FileBrowserComponent* found = nullptr;
        std::function<void (juce::Component&)> search = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (child))
                    found = b;
                else
                    search (*child);
            }
        };
        search (window);
        return found;
    };

    // Cancel.
    juce::Component::SafePointer<juce::FileChooserDialogBox> window = open();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (offScreen (window));
    EXPECT_EQ (window->getName(), request.title);
    EXPECT_EQ (window->getScreenBounds(), frameworkBounds);
    EXPECT_TRUE (nothingIsModal());
    EXPECT_NE (owner.shield(), nullptr);
    clickOn (owner.control);
    EXPECT_EQ (owner.clicks, 0) << "a click reached the page under the chooser";
    clickOn (*buttonOf (*window, "Cancel"));
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! chosen.empty(); }));
    EXPECT_EQ (chosen, std::vector<std::optional<juce::File>> { std::nullopt });
    EXPECT_TRUE (offScreen (window));
    EXPECT_EQ (owner.shield(), nullptr);

    // Save, a new name.
    chosen.clear();
    window = open();
    ASSERT_NE (window, nullptr);
    clickOn (*buttonOf (*window, "Save"));
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! chosen.empty(); }));
    EXPECT_EQ (chosen, std::vector<std::optional<juce::File>> { request.initialLocation });

    // Save over a file: asked first; Cancel keeps the chooser, Overwrite answers.
    for (const bool overwrite : { false, true })
    {
        chosen.clear();
        window = open();
        ASSERT_NE (window, nullptr);
        browserOf (*window)->setFileName (existing.getFileName());
        clickOn (*buttonOf (*window, "Save"));
        juce::Component::SafePointer<juce::AlertWindow> question;
        ASSERT_TRUE (MessagePump::runUntil ([&]
        {
            question = showingWindow<juce::AlertWindow> ("File already exists");
            return question != nullptr;
        }));
        EXPECT_TRUE (nothingIsModal());
        EXPECT_TRUE (chosen.empty());
        clickOn (*buttonOf (*question, overwrite ? "Overwrite" : "Cancel"));
        MessagePump::run (100);
        EXPECT_TRUE (offScreen (question));

        if (overwrite)
        {
            EXPECT_EQ (chosen, std::vector<std::optional<juce::File>> { existing });
            EXPECT_TRUE (offScreen (window));
        }
        else
        {
            EXPECT_TRUE (chosen.empty());
            EXPECT_FALSE (offScreen (window));
            prompts->dismissPromptsOf (owner.window);
            EXPECT_EQ (chosen, std::vector<std::optional<juce::File>> { std::nullopt }) << "dismissed";
            EXPECT_TRUE (offScreen (window));
        }
    }

    // A new folder, named in a box that is not modal either.
    chosen.clear();
    window = open();
    ASSERT_NE (window, nullptr);
    auto* newFolder = buttonOf (*window, "New Folder");
    ASSERT_NE (newFolder, nullptr);
    ASSERT_TRUE (newFolder->isVisible());
    clickOn (*newFolder);
    juce::AlertWindow* naming = nullptr;
    ASSERT_TRUE (MessagePump::runUntil ([&]
    {
        naming = showingWindow<juce::AlertWindow> ("New Folder");
        return naming != nullptr;
    }));
    EXPECT_TRUE (nothingIsModal());
    naming->getTextEditor ("Folder Name")->setText ("made here");
    clickOn (*buttonOf (*naming, "Create Folder"));
    EXPECT_TRUE (MessagePump::runUntil ([&] { return folder.getChildFile ("made here").isDirectory(); }));
    EXPECT_FALSE (offScreen (window));
    EXPECT_TRUE (chosen.empty());

    prompts->dismissPromptsOf (owner.page);
    EXPECT_EQ (chosen, std::vector<std::optional<juce::File>> { std::nullopt });
    EXPECT_TRUE (offScreen (window));
    EXPECT_TRUE (nothingIsModal());
    folder.deleteRecursively();
}

// With zenity installed, the framework runs it as a child process: never
// modal. Its answer comes through; dismissing the owner's prompts ends the
// process and answers nothing, and an owner deleted first ends it too.
TEST_F (PromptWindows, TheSystemsChooserProcessEndsWithItsOwner)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // Before the framework first looks for a zenity in this process.
    FakeZenity zenity;
    ASSERT_TRUE (zenity.isReady());
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable());

    auto doomed = std::make_unique<juce::TextButton> ("doomed");
    owner.page.addAndMakeVisible (*doomed);
    const auto answerFile = zenity.fileNamed ("chosen.zip");

    struct Case
    {
        const char* what;
        std::function<void()> end;
        bool answers;
        std::optional<juce::File> expected;
    };

    const Case cases[] = {
        { "the user's answer", {}, true, answerFile },
        { "dismissed", [&] { prompts->dismissPromptsOf (owner.window); }, true, std::nullopt },
        { "the owner deleted", [&] { doomed.reset(); }, false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        if (c.end == nullptr)
            setenv ("FAKE_ZENITY_ANSWER", answerFile.getFullPathName().toRawUTF8(), 1);
        else
            unsetenv ("FAKE_ZENITY_ANSWER");

        std::vector<std::optional<juce::File>> chosen;
        PromptLayer::FileRequest request;
        request.title = "Select local data package to be imported";
        request.patterns = "*.zip";
        request.owner = doomed != nullptr ? doomed.get() : &owner.control;
        prompts->chooseFile (request, [&] (std::optional<juce::File> f) { chosen.push_back (f); });
        EXPECT_EQ (prompts->getChooserWindow(), nullptr) << c.what;
        EXPECT_EQ (owner.shield(), nullptr) << c.what << ": the system's dialog was never modal";
        ASSERT_TRUE (MessagePump::runUntil ([&] { return zenity.hasStarted(); })) << c.what;
        const auto started = zenity.takeProcessId();
        ASSERT_TRUE (started.has_value()) << c.what;
        const int pid = *started;
        EXPECT_TRUE (nothingIsModal()) << c.what;

        if (c.end != nullptr)
        {
            c.end();
            EXPECT_TRUE (MessagePump::runUntil ([&] { return FakeZenity::hasEnded (pid); }))
                << c.what << ": the chooser's process goes on";
        }

        if (c.answers)
            MessagePump::runUntil ([&] { return ! chosen.empty(); });
        else
            MessagePump::run (WaitLimits::quietMs (300));

        EXPECT_EQ (chosen, c.answers ? std::vector<std::optional<juce::File>> { c.expected }
                                     : std::vector<std::optional<juce::File>>())
            << c.what;
        EXPECT_FALSE (prompts->isChoosingFile()) << c.what;
        kill (pid, SIGKILL);
    }
}
