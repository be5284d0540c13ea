// What the account form says when a password change is refused through no fault of the clerk's: a restore running,
// the account held or deleted by another workstation, the server lost.

#include "refusalroads.h"
#include "rowtest.h"
#include "testsupport.h"
#include "userform.h"
#include "usermodel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace RefusalRoads;

namespace {

int makeAccount()
{
    RowTest::exec("DELETE FROM `user` WHERE `username` = '会计'");
    UserModel user(-1);
    user.username = QStringLiteral("会计");
    user.setPlainPassword(QStringLiteral("pw"));
    return user.save() ? user.id : -1;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["用户: 修改密码"] = { makeAccount, "user", [](int id, const std::function<void()>& strike) {
                               UserForm form;
                               form.setPasswordMode(id);
                               form.lePasswordPre->setText(QStringLiteral("pw"));
                               form.lePassword->setText(QStringLiteral("new"));
                               form.lePassword2->setText(QStringLiteral("new"));
                               strike();
                               return shownBy([&] { form.pbOk->click(); });
                           } };
    return r;
}

} // namespace

REFUSAL_ROADS_MAIN(roads, nullptr)
