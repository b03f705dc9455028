/*
 * Follows text from the keyboard to the listeners: through a single input field, through a chat
 * box that cleans a submitted line and adds it to a list, and through the parser that splits
 * markup into coloured runs. Typing and key presses go to the UI module, which passes them to the
 * field that has the focus, so a test must click or focus a field first. The fixtures record what
 * the events deliver, and the tests compare those records with the field's own text. The parser
 * and the line limit are tested without a scene.
 */
#include "platform/ui/input_field.hpp"

#include "platform/ui/chat.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

using eng::Key;

// Holds one field and a record of its three events. The field covers x 100 to 500 and y 100 to
// 150, so a click at (200, 120) hits it and one at (900, 600) misses.
class InputFieldTest : public uitest::UiTest {
  protected:
    InputFieldTest() : field(widget<eng::InputField>("Name", 100, 100, 400, 50)) {
        field.onSubmit.addListener(
            [this](const eng::MethodArg& a) { submitted.push_back(eng::Methods::asString(a)); });
        field.onValueChanged.addListener(
            [this](const eng::MethodArg& a) { changes.push_back(eng::Methods::asString(a)); });
        field.onEndEdit.addListener([this](const eng::MethodArg&) { ++endEdits; });
    }
    // The world outlives this fixture's members; an edit ended by the teardown must not
    // reach them.
    ~InputFieldTest() override {
        field.onSubmit.removeAllListeners();
        field.onValueChanged.removeAllListeners();
        field.onEndEdit.removeAllListeners();
    }
    eng::InputField& field;
    std::vector<std::string> submitted, changes;
    // Counts every end of an edit, whether by Return, Escape, a press elsewhere or switching the
    // field off.
    int endEdits = 0;
};

TEST_F(InputFieldTest, APressFocusesItTypingFillsItAndReturnSubmits) {
    ui.typeText("ignored");  // nothing has the focus yet
    ui.click({200, 120});
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(ui.focused(), &field);
    ui.typeText("Run");
    ui.typeText("ner");
    ui.pressKey(Key::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"Runner"});
    // One change is reported for each typeText call, not for each character.
    EXPECT_EQ(changes, (std::vector<std::string>{"Run", "Runner"}));
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(endEdits, 1);
    // Submitting leaves the text in the field; clearing it is up to the listener, as the chat box
    // does.
    EXPECT_EQ(field.text, "Runner");
}

TEST_F(InputFieldTest, EditingKeysWorkOnWholeCharacters) {
    field.focus();
    ui.typeText("Привет");
    ui.pressKey(Key::Backspace);
    EXPECT_EQ(field.text, "Приве");
    // Home goes before the first letter, Delete removes it and Right steps over the next one, so
    // the mark lands after one letter. Cyrillic letters take two bytes each in UTF-8, so moving by
    // bytes would split them.
    ui.pressKey(Key::Home);
    ui.pressKey(Key::Delete);
    ui.pressKey(Key::Right);
    ui.typeText("!");
    EXPECT_EQ(field.text, "р!иве");
    ui.pressKey(Key::End);
    ui.typeText("\n\t");  // control characters never reach the text
    EXPECT_EQ(field.text, "р!иве");
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
    field.characterLimit = 4;
    field.focus();
    // Seven characters in 21 bytes: the first four are kept and the rest dropped, where a limit in
    // bytes would not even fit two.
    ui.typeText("日本語テキスト");
    EXPECT_EQ(field.text, "日本語テ");
    ui.typeText("x");
    EXPECT_EQ(field.text, "日本語テ");
    // Text set by code is cut to the limit as well.
    field.setText("abcdefgh");
    EXPECT_EQ(field.text, "abcd");
}

TEST_F(InputFieldTest, APressElsewhereOrEscapeEndsTheEdit) {
    ui.click({200, 120});
    ui.click({900, 600});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(endEdits, 1);
    field.focus();
    ui.pressKey(Key::Escape);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(endEdits, 2);
    // Neither way of leaving the field counts as a submit.
    EXPECT_TRUE(submitted.empty());
}

TEST_F(InputFieldTest, HidingTheFieldDropsTheFocus) {
    field.focus();
    field.gameObject().setActive(false);
    // No frame has run since the object was hidden, so the focus must be gone at once.
    EXPECT_EQ(ui.focused(), nullptr);
    ui.typeText("x");
    EXPECT_EQ(field.text, "");
}

// The private-room switch turns the password entry off and clears it while it may still have
// the focus.
TEST_F(InputFieldTest, SwitchingTheFieldOffEndsTheEditAndTakesNoMoreTyping) {
    ui.click({200, 120});
    ui.typeText("ab");
    field.setInteractable(false);
    field.setText("");
    ui.typeText("c");
    ui.pressKey(Key::Return);
    EXPECT_EQ(field.text, "");
    EXPECT_TRUE(submitted.empty());
    // The empty entry comes from setText, which reports a change like typing does; the refused
    // letter adds none.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", ""}));
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(endEdits, 1);
    // Left focused without any typing, it lets go by the end of the frame.
    field.setInteractable(true);
    field.focus();
    field.setInteractable(false);
    world.frames(1);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ui.focused(), nullptr);
}

TEST_F(InputFieldTest, ThePlaceholderCanBeLocalizedOrSetByCode) {
    localization("Russian");
    field.placeholderKey = "back_btn";
    EXPECT_EQ(field.placeholderText(), "Назад");
    // Text set by code wins although the test leaves placeholderKey set.
    field.setPlaceholder("Error");
    EXPECT_EQ(field.placeholderText(), "Error");
}

struct StripCase {
    const char* typed;
    const char* line;  // "" when the line is ignored
};

// UiTest already brings in testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second copy of that base.
class ChatTest : public uitest::UiTest, public testing::WithParamInterface<StripCase> {
  protected:
    ChatTest() {
        // The local name hides the fixture's method from its own initializer on, so the call needs
        // this->.
        auto& box = this->box("Chat", 0, 0, 500, 400);
        // The entry takes the lowest 50 units and the list sits above it, so the click at (100,
        // 25) lands on the entry.
        entry = &widget<eng::InputField>("Entry", 0, 0, 500, 50, &box);
        list = &widget<eng::TextList>("Lines", 0, 50, 500, 350, &box);
        chat = &box.addComponent<eng::ChatInput>();
        chat->input = entry;
        chat->textList = list;
        chat->onSubmit.addListener(
            [this](const eng::MethodArg& a) { sent.push_back(eng::Methods::asString(a)); });
        // Listeners bind when enabled: re-enable after the references are set, as scene
        // loading does by setting fields before enabling.
        chat->setEnabled(false);
        chat->setEnabled(true);
    }
    eng::InputField* entry = nullptr;
    eng::TextList* list = nullptr;
    eng::ChatInput* chat = nullptr;
    std::vector<std::string> sent;
};

TEST_P(ChatTest, SubmittingStripsMarkupAndIgnoresEmptyLines) {
    ui.click({100, 25});
    ui.typeText(GetParam().typed);
    ui.pressKey(Key::Return);
    std::string expected = GetParam().line;
    if (expected.empty()) {
        EXPECT_TRUE(list->lines().empty());
        EXPECT_TRUE(sent.empty());
        // An ignored line is not cleared: three typed spaces are still there after Return.
        EXPECT_EQ(entry->text, GetParam().typed);
    } else {
        ASSERT_EQ(list->lines().size(), 1u);
        EXPECT_EQ(list->lines().back(), expected);
        EXPECT_EQ(sent, std::vector<std::string>{expected});
        EXPECT_EQ(entry->text, "");
        EXPECT_FALSE(entry->isFocused());
    }
}

// Tags are removed first and spaces at the ends trimmed, and a line with nothing left is ignored,
// as with "[b][/b][00ff00]". Brackets that form no known tag stay. The typed texts are not valid
// test names, so the index is used.
INSTANTIATE_TEST_SUITE_P(Cases, ChatTest,
                         testing::Values(StripCase{"hello", "hello"},
                                         StripCase{"[ff0000]red[-] text", "red text"},
                                         StripCase{"[b]bold[/b] [i]it[/i]", "bold it"},
                                         StripCase{"[url=http://x]link[/url]", "link"},
                                         StripCase{"  spaced  ", "spaced"},
                                         StripCase{"[not a tag]", "[not a tag]"}, StripCase{"", ""},
                                         StripCase{"   ", ""}, StripCase{"[b][/b][00ff00]", ""}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TextListLimit, KeepsOnlyTheNewestLines) {
    eng::TextList list;
    list.maxLines = 3;
    for (const char* l : {"a", "b", "c", "d", "e"})
        list.add(l);
    // Adding the fourth and fifth lines pushes out "a" and "b", the oldest. The lines are copied
    // into a vector only to compare them.
    EXPECT_EQ(std::vector<std::string>(list.lines().begin(), list.lines().end()),
              (std::vector<std::string>{"c", "d", "e"}));
}

struct MarkupCase {
    const char* text;
    std::vector<std::pair<std::string, eng::Color>> runs;
};

class Markup : public testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, SplitsColouredRuns) {
    auto runs = eng::parseMarkup(GetParam().text, eng::Color(1.f));
    // Must stop the test on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(runs.size(), GetParam().runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, GetParam().runs[i].first);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(runs[i].color[c], GetParam().runs[i].second[c], 1e-3);
    }
}

// An alpha of 80 in hexadecimal is 128 of 255, about 0.502.
const eng::Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kHalfGreen{0, 1, 0, 128.f / 255.f};

// A colour tag opens a level and [-] goes back one: in the third case it returns from red to
// half-transparent green, not to white. A [-] with nothing to close is dropped without making an
// empty run, six characters that are not hexadecimal stay as text, and bold tags vanish without
// splitting the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    testing::Values(MarkupCase{"plain", {{"plain", kWhite}}},
                    MarkupCase{"a[ff0000]b[-]c", {{"a", kWhite}, {"b", kRed}, {"c", kWhite}}},
                    MarkupCase{"[00ff0080]g[ff0000]r[-]g",
                               {{"g", kHalfGreen}, {"r", kRed}, {"g", kHalfGreen}}},
                    MarkupCase{"[-][-]x", {{"x", kWhite}}}, MarkupCase{"[zzzzzz]x", {{"[zzzzzz]x", kWhite}}},
                    MarkupCase{"[b]x[/b]", {{"x", kWhite}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
