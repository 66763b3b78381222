/*
 * Exercises the two helpers that fill a QMenu from existing actions. MenuItemFor hands back the
 * action itself when the captions match, and otherwise a separate item that passes clicks on and
 * mirrors the action's enabled, visible and checked state. AddMenuItems builds rows, separators
 * and nested menus.
 */
#include "ui/mainwindow/MenuTable.h"

#include "ui/support/WidgetApplication.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

class MenuTable : public ui_test::WidgetTest {
protected:
    QMenu Menu;
    QAction Play{QStringLiteral("&Play")};
};

TEST_F(MenuTable, AnItemWithTheActionsCaptionIsTheActionItself) {
    EXPECT_EQ(MenuItemFor(&Menu, &Play, QStringLiteral("&Play")), &Play);
}

TEST_F(MenuTable, AnItemWithItsOwnCaptionForwardsAndFollowsTheAction) {
    int runs = 0;
    QObject::connect(&Play, &QAction::triggered, [&] { ++runs; });
    QAction* item = MenuItemFor(&Menu, &Play, QStringLiteral("&Play All"));
    ASSERT_NE(item, &Play);
    EXPECT_EQ(item->text(), QStringLiteral("&Play All"));

    item->trigger();
    EXPECT_EQ(runs, 1);
    Play.setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    Play.setVisible(false);
    EXPECT_FALSE(item->isVisible());
}

TEST_F(MenuTable, AForwardingItemShowsTheCheckMarkTheActionsGroupDecides) {
    // A QActionGroup is exclusive by default, so triggering folders below unchecks artists without
    // touching the forwarding item, which has to notice that by itself.
    QActionGroup group(nullptr);
    QAction folders(QStringLiteral("&Folders"));
    QAction artists(QStringLiteral("&Artists"));
    for (QAction* action : {&folders, &artists}) {
        action->setCheckable(true);
        group.addAction(action);
    }
    artists.setChecked(true);
    QAction* item = MenuItemFor(&Menu, &artists, QStringLiteral("Show &Artists"));
    ASSERT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());

    // Clicking a checked radio item leaves it checked, as its action stays.
    item->trigger();
    // A checkable action outside a group flips when triggered. The item must therefore take its
    // mark back from artists, which its group keeps checked.
    EXPECT_TRUE(artists.isChecked());
    EXPECT_TRUE(item->isChecked());
    folders.trigger();
    EXPECT_FALSE(item->isChecked());
}

TEST_F(MenuTable, ItemsSeparatorsAndKeptSubmenusAreAddedInOrder) {
    QAction stop(QStringLiteral("&Stop"));
    QMenu* kept = nullptr;
    // A row's last field is where the new submenu's pointer is stored; the rows passing nullptr
    // there don't ask for one.
    AddMenuItems(&Menu,
                 {{QStringLiteral("&Play"), &Play, {}, nullptr},
                  TMenuItemRow::Separator(),
                  {QStringLiteral("More"), nullptr, {{QStringLiteral("&Stop"), &stop, {}, nullptr}}, &kept}});

    const QList<QAction*> items = Menu.actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], &Play);
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(items[2]->menu(), kept);
    EXPECT_EQ(kept->actions().value(0), &stop);
}

} // namespace
