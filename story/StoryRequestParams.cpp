/*
 * Builds the signed parameter dictionaries for the story and event requests. Each constructor
 * passes its required and optional entries to buildSigned, which fills a fresh dictionary, adds
 * the common keys and signature through ZVParamHelp, and installs the result with setDic. The two
 * event constructors then turn an event description into pretty-printed JSON. They store it under
 * "eventJson" only after signing, so it is not among the signed values.
 */
#include "story/StoryRequestParams.h"

#include <nlohmann/json.hpp>

#include "net/ZVParamHelp.h"
#include "story/StoryRecordFields.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// A parameter value as a JSON member: texts as texts, numbers as numbers.
ordered_json member(const ZVParamValue& value) {
    // Null stays JSON null. A boolean is read from its printed form, so only a description of "1"
    // gives true.
    if (value.isNull()) return nullptr;
    if (value.isText()) return value.text();
    if (value.isBool()) return value.description() == "1";
    const std::string printed = value.description();
    // A printed form containing a point, an exponent or an n (as in nan or inf) becomes a double;
    // any other number becomes an integer. For example, "2.5" gives 2.5 and "30" gives 30.
    if (printed.find_first_of(".eEn") != std::string::npos) return std::stod(printed);
    return value.integerValue();
}

ordered_json orEmpty(const ZVParamValue& value) {
    // Used for the optional event texts, so a missing description, title or cover URL is sent as
    // "" rather than null.
    return value.isNull() ? ordered_json("") : member(value);
}

}  // namespace

bool StoryRequestParams::buildSigned(Entries required, Entries optional) {
    auto dic = std::make_shared<ZVParams>();
    for (const auto& [key, value] : required) {
        // A null required value returns before setDic, so the object keeps no dictionary and the
        // false result tells the caller.
        if (value.isNull()) return false;
        (*dic)[key] = value;
    }
    // Null optional values are skipped, so they are neither sent nor signed.
    for (const auto& [key, value] : optional)
        if (!value.isNull()) (*dic)[key] = value;
    ZVParamHelp::addCommonParamsAndSign(*dic, "1.0");
    setDic(std::move(dic));
    return true;
}

void StoryRequestParams::addEventJson(std::string text) {
    // Does nothing when no dictionary was built, so a failed build also drops the event JSON.
    if (auto dic = getParams()) (*dic)["eventJson"] = std::move(text);
}

StoryUploadRequestParams::StoryUploadRequestParams(ZVParamValue uid, ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}});
}

StoryModifyRequestParams::StoryModifyRequestParams(ZVParamValue uid, ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}});
}

StoryReportRequestParams::StoryReportRequestParams(ZVParamValue storyServerId) {
    buildSigned({{"eventId", storyServerId}});
}

ResourceEventUploadRequestParams::ResourceEventUploadRequestParams(
    ZVParamValue uid, ZVParamValue token, ZVParamValue resourceUrl, ZVParamValue eventType,
    ZVParamValue resourceDuration, ZVParamValue content, ZVParamValue coverUrl) {
    // A missing resource URL returns before buildSigned runs, so the object gets no dictionary at
    // all.
    if (resourceUrl.isNull() || !buildSigned({{"uid", uid}, {"token", token}})) return;
    // ordered_json keeps the members in this written order in the text. A missing duration becomes
    // the text "0", not a number.
    ordered_json event = {
        {"uid", member(uid)},
        {"resourceUrl", member(resourceUrl)},
        {"description", orEmpty(content)},
        {"type", member(eventType)},
        {"resourceDuration",
         resourceDuration.isNull() ? ordered_json("0") : member(resourceDuration)},
        {"coverUrl", orEmpty(coverUrl)},
    };
    addEventJson(storyfields::prettyJson(event));
}

EventReplyRequestParams::EventReplyRequestParams(ZVParamValue uid, ZVParamValue token,
                                                 ZVParamValue eventId, ZVParamValue resourceUrl,
                                                 ZVParamValue resourceType, ZVParamValue content,
                                                 ZVParamValue resourceDuration) {
    buildSigned({{"uid", uid}, {"token", token}, {"eventId", eventId}},
                {{"resourceUrl", resourceUrl},
                 {"resourceType", resourceType},
                 {"content", content},
                 {"resourceDuration", resourceDuration}});
}

EventDeleteRequestParams::EventDeleteRequestParams(ZVParamValue uid, ZVParamValue eventId,
                                                   ZVParamValue token) {
    buildSigned({{"uid", uid}, {"eventId", eventId}, {"token", token}});
}

Event4BlessingRequestParams::Event4BlessingRequestParams(
    ZVParamValue uid, ZVParamValue token, ZVParamValue resourceUrl, std::int64_t resourceDuration,
    ZVParamValue title, ZVParamValue description, ZVParamValue coverUrl, std::int64_t type) {
    if (resourceUrl.isNull() || !buildSigned({{"uid", uid}, {"token", token}})) return;
    // Here type and duration are plain integers, so they are always written as JSON numbers.
    ordered_json event = {
        {"uid", member(uid)},
        {"resourceUrl", member(resourceUrl)},
        {"type", type},
        {"resourceDuration", resourceDuration},
        {"title", orEmpty(title)},
        {"description", orEmpty(description)},
        {"coverUrl", orEmpty(coverUrl)},
    };
    addEventJson(storyfields::prettyJson(event));
}

SetPropertyForEvent4BlessingRequestParams::SetPropertyForEvent4BlessingRequestParams(
    ZVParamValue uid, ZVParamValue token, ZVParamValue title, ZVParamValue password) {
    buildSigned({{"uid", uid}, {"token", token}, {"title", title}, {"password", password}});
}
