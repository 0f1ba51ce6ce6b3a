/*
 * Asks the account service for the signed-in user's wealth, sending uid and token when a profile
 * exists and empty parameter values when it does not.
 */
#include "wallet/ZVWealthQuery.h"

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/AccountRequestParams.h"
#include "account/UserInfo.h"
#include "wallet/ZVWealthModel.h"

void queryMyWealth(std::function<void(const ZVWealthModel&)> apply) {
    auto& account = AccountManager::sharedAccountManager();
    auto me = account.myInfo();
    // The sign-in ticket is taken before the request. An answer that arrives after a sign-out or
    // account switch finds no credentials for it and is dropped.
    const auto ticket = account.signInTicket();
    AccountRequestOperator::queryWealthDetail(
        QueryWealthDetailParams(me ? ZVParamValue(me->uid) : ZVParamValue(),
                                me ? ZVParamValue(me->token) : ZVParamValue()),
        [apply = std::move(apply), ticket](std::shared_ptr<ZVWealthModel> wealth) {
            if (wealth && apply && AccountManager::sharedAccountManager().credentialsFor(ticket))
                apply(*wealth);
        },
        [](const foundation::Error&) {});
}
