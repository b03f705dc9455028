/*
 * Checks which text a label shows when it holds a translation key, and when that text is
 * refreshed. The fixture's localization sets the language, the label looks its key up there, and a
 * later language change reaches it through a listener that lives no longer than the label. Plain
 * text and a key exclude each other.
 */
#include "platform/ui/label.hpp"

#include "ui_fixture.hpp"

namespace {

using LabelTest = uitest::UiTest;

TEST_F(LabelTest, ALocalizedLabelFollowsEveryLanguageChange) {
    auto& loc = localization("English");
    auto& label = widget<eng::Label>("Play", 100, 100, 200, 50);
    label.setKey("play_btn");
    EXPECT_EQ(label.getText(), "Play");
    loc.setLanguage("Russian");
    EXPECT_EQ(label.getText(), "Играть");
    label.setKey("back_btn");
    EXPECT_EQ(label.getText(), "Назад");
    loc.setLanguage("English");
    // Going back to English shows the second key's text, so the first key has been fully replaced.
    EXPECT_EQ(label.getText(), "Back");
}

TEST_F(LabelTest, AKeyFromSceneDataIsShownWhenTheLabelIsEnabled) {
    localization("Russian");
    auto& o = box("Caption", 0, 0, 100, 40);
    auto& label = o.addComponent<eng::Label>();
    EXPECT_EQ(label.getText(), "");
    label.key = "play_btn";  // as scene loading sets it, before enabling
    // Writing the field alone looks nothing up; switching the label off and on makes it read the
    // key.
    label.setEnabled(false);
    label.setEnabled(true);
    EXPECT_EQ(label.getText(), "Играть");
}

TEST_F(LabelTest, AHiddenLabelCatchesUpWhenShownAgain) {
    auto& loc = localization("English");
    auto& label = widget<eng::Label>("Play", 100, 100, 200, 50);
    label.setKey("play_btn");
    label.gameObject().setActive(false);
    // The language changes while the label is hidden, so showing it must look the text up again.
    loc.setLanguage("Russian");
    label.gameObject().setActive(true);
    EXPECT_EQ(label.getText(), "Играть");
}

TEST_F(LabelTest, PlainTextDropsTheKeySoLanguageChangesLeaveItAlone) {
    auto& loc = localization("English");
    auto& label = widget<eng::Label>("Time", 100, 100, 200, 50);
    label.setKey("play_btn");
    label.setText("01 : 60");
    loc.setLanguage("Russian");
    EXPECT_EQ(label.getText(), "01 : 60");
    EXPECT_EQ(label.key, "");
}

TEST_F(LabelTest, AMissingKeyShowsTheKey) {
    localization("English");
    auto& label = widget<eng::Label>("Odd", 100, 100, 200, 50);
    label.setKey("no_such_text");
    EXPECT_EQ(label.getText(), "no_such_text");
}

TEST_F(LabelTest, DestroyedLabelsStopListening) {
    auto& loc = localization("English");
    auto& label = widget<eng::Label>("Play", 100, 100, 200, 50);
    label.setKey("play_btn");
    // Others may be listening too, so only the difference of one is checked.
    std::size_t listening = loc.listenerCount();
    world.scene().destroy(label.gameObject());
    // Gives the destruction a frame to take effect before counting.
    world.frames(1);
    EXPECT_EQ(loc.listenerCount(), listening - 1);
    loc.setLanguage("Russian");  // nothing left to call into
}

}  // namespace
