/*
 * Builds the account's profile requests: tags, identity check, greeting voice, album photos,
 * reports and declining a recommended call. Each is a ZVRequestDescription handed to
 * ZVRequestExecutor, often with a mapping that turns the reply's data into records. Signed POSTs
 * pass their required values to signedParameters along with one shared missing-argument text,
 * while GETs carry the uid in the path. Adding album photos is the one multi-step path. It runs on
 * the global queue and uploads each photo's resource through ZorResourceManager. It sends the
 * joined URL list only after every upload has succeeded, and keeps the caller's callbacks in a
 * holder that the main queue releases.
 */
#include <nlohmann/json.hpp>

#include <atomic>

#include "account/AccountRequestOperator.h"
#include "people/ZVAlbumPhotoModel.h"
#include "settings/ZVTagModel.h"
#include "media/ZorResourceManager.h"
#include "net/ZVParamHelp.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;
using TagList = AccountRequestOperator::TagList;
using AlbumList = AccountRequestOperator::AlbumList;

const std::string kMissingArgument = "参数不能为空(-1)";

// A signed POST whose required values are tested on the background queue.
ZVRequestDescription signedPost(std::string path, ZVParams required) {
    auto d = ZVRequestDescription::accountChecked(ZVHttpMethod::POST, std::move(path));
    // signedParameters receives the required values and the text to report when one of them is
    // missing; the values are built into parameters only when the executor asks for them.
    d.buildParameters =
        ZVRequestDescription::signedParameters(std::move(required), kMissingArgument);
    return d;
}

// One record per element of a list; an empty list for anything else.
template <class Record>
std::vector<std::shared_ptr<Record>> recordsOf(const json& list) {
    // Anything that is not an array, such as null or an object, yields an empty list, so a reply
    // without a list maps to a success with no records.
    std::vector<std::shared_ptr<Record>> records;
    // Each element goes to initWithDictionary unchecked, so the result has exactly one entry per
    // array element, whatever that call returns for it.
    if (list.is_array())
        for (const auto& element : list) records.push_back(Record::initWithDictionary(element));
    return records;
}

TagList tagsOf(const json& list, long long type) {
    // Every tag is stamped with the given type, which is either the type the caller asked for or
    // the catalogue key the list came under.
    TagList tags = recordsOf<ZVTagModel>(list);
    for (auto& tag : tags) tag->setTagType(type);
    return tags;
}

}  // namespace

void AccountRequestOperator::queryAllSystemTagsForUid(
    ZVParamValue uid, long long type, std::function<void(std::map<std::string, TagList>)> success,
    Failure failure) {
    // The uid is URL-encoded into the query. A type of 0 means every type and leaves "type" out of
    // the query.
    std::string path = "/api/getAllSysTags?uid=" + ZVUrlComponent(uid);
    if (type != 0) path += "&type=" + std::to_string(type);
    ZVReplyMapping<std::map<std::string, TagList>> mapping = [type](const json& data, const json&) {
        std::map<std::string, TagList> catalogue;
        // With a type, data is read as the single list for that type and filed under its decimal
        // text: type 3 gives the key "3".
        if (type != 0) {
            catalogue[std::to_string(type)] = tagsOf(data, type);
        } else if (data.is_object()) {
            // With type 0, data is an object of type keys to lists. Each key is converted by
            // longLongValue to stamp its tags, and non-object data gives an empty map.
            for (const auto& [key, list] : data.items())
                catalogue[key] = tagsOf(list, foundation::longLongValue(key));
        }
        return ZVMapped<std::map<std::string, TagList>>(std::move(catalogue));
    };
    ZVRequestExecutor::send<std::map<std::string, TagList>>(
        ZVRequestDescription::accountChecked(ZVHttpMethod::GET, std::move(path)), mapping,
        std::move(success), std::move(failure));
}

void AccountRequestOperator::getUserTagsForUid(ZVParamValue uid,
                                               std::function<void(TagList)> success,
                                               Failure failure) {
    ZVReplyMapping<TagList> mapping = [](const json& data, const json&) {
        // The reply's data array becomes the user's tags, which are left without a type stamp.
        return ZVMapped<TagList>(recordsOf<ZVTagModel>(data));
    };
    ZVRequestExecutor::send<TagList>(
        ZVRequestDescription::accountChecked(ZVHttpMethod::GET,
                                             "/user/" + ZVUrlComponent(uid) + "/tags"),
        mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::saveUserTagWithUid(ZVParamValue uid, ZVParamValue token,
                                                ZVParamValue tags, ZVParamValue types, Done success,
                                                Failure failure) {
    // All four values are required, so a null one fails the request with the missing-argument
    // text.
    ZVRequestExecutor::send(
        signedPost("/account/savePersonalTag",
                   {{"uid", uid}, {"token", token}, {"tags", tags}, {"types", types}}),
        std::move(success), std::move(failure));
}

void AccountRequestOperator::authenticationForUser(const AuthenticationForUserParams& params,
                                                   Done success, Failure failure) {
    // The parameters object supplies the whole parameter set; no value is checked here.
    ZVRequestExecutor::send(ZVRequestDescription::accountChecked(
                                ZVHttpMethod::POST, "/authentication", params.getParams()),
                            std::move(success), std::move(failure));
}

void AccountRequestOperator::saveHelloVoice(const SaveHelloVoiceParams& params, Done success,
                                            Failure failure) {
    ZVRequestExecutor::send(
        ZVRequestDescription::accountChecked(ZVHttpMethod::POST, "/helloVoice", params.getParams()),
        std::move(success), std::move(failure));
}

void AccountRequestOperator::deleteHelloVoice(const DeleteHelloVoiceParams& params, Done success,
                                              Failure failure) {
    ZVRequestExecutor::send(ZVRequestDescription::accountChecked(
                                ZVHttpMethod::POST, "/helloVoice/del", params.getParams()),
                            std::move(success), std::move(failure));
}

void AccountRequestOperator::addPersonalAlbumPhotosForUid(ZVParamValue uid, ZVParamValue token,
                                                          const AlbumList& albumPhotos,
                                                          std::function<void(const json&)> success,
                                                          Failure failure) {
    // The upload callbacks are dropped on upload threads: the caller's callbacks
    // (and what they hold) live in one holder that only the main queue releases.
    struct Callbacks {
        std::function<void(const json&)> success;
        Failure failure;
    };
    // The custom deleter posts the deletion to the main queue, so whichever upload or request
    // thread drops the last copy, the caller's callbacks are destroyed there.
    std::shared_ptr<const Callbacks> callbacks(
        new Callbacks{std::move(success), std::move(failure)}, [](const Callbacks* held) {
            foundation::DispatchQueue::main().async([held] { delete held; });
        });
    // fail captures the holder too, so every pending failure path keeps the callbacks alive. It
    // calls failure on the thread it runs on, and the upload paths below post it to the main queue
    // first.
    auto fail = [callbacks](const foundation::Error& error) {
        if (callbacks->failure) callbacks->failure(error);
    };
    // uid, token and the list are copied into the task, so they outlive this call. The checks and
    // URL joining run off the caller's thread.
    foundation::DispatchQueue::global().async([uid, token, albumPhotos, callbacks, fail] {
        // An empty list, a null uid and a null token all give the same local error on the main
        // queue. Its text speaks of an empty list even when the uid or token is what is absent.
        if (albumPhotos.empty() || uid.isNull() || token.isNull()) {
            foundation::DispatchQueue::main().async(
                [fail] { fail(ZVReplyEnvelope::localError("相册列表为空")); });
            return;
        }
        // The URLs are joined by commas in list order. A null photo or one without resourceUrl
        // leaves an empty slot: three photos with a null middle one give "a,,c".
        std::string urls;
        for (std::size_t i = 0; i < albumPhotos.size(); ++i) {
            if (i > 0) urls += ',';
            if (albumPhotos[i]) urls += albumPhotos[i]->resourceUrl.value_or("");
        }
        // Completions come from several threads: the request goes out once,
        // when the last upload has succeeded; the first failed upload is
        // reported, once.
        struct Progress {
            std::atomic<std::size_t> succeeded{0};
            std::atomic<bool> failed{false};
        };
        // One counter is shared by every upload's callbacks, which may run concurrently.
        auto progress = std::make_shared<Progress>();
        const std::size_t total = albumPhotos.size();
        // sendAlbum captures the URL text joined above, so the request carries the resourceUrl
        // values as they were read before the uploads started.
        auto sendAlbum = [uid, token, urls, callbacks, fail] {
            ZVReplyMapping<json> mapping = [](const json& data, const json&) {
                return ZVMapped<json>(data);
            };
            std::function<void(json)> deliver = [callbacks](const json& data) {
                if (callbacks->success) callbacks->success(data);
            };
            ZVRequestExecutor::send<json>(
                signedPost("/personalAlbumPhoto",
                           {{"uid", uid}, {"token", token}, {"resourceUrls", urls}}),
                mapping, std::move(deliver), fail);
        };
        for (const auto& photo : albumPhotos) {
            // One upload per photo, keyed by its resourceUrl, with an empty string for a null
            // photo.
            ZorResourceManager::sharedInstance().uploadResource(
                photo ? photo->resourceUrl.value_or("") : "",
                [progress, total, sendAlbum] {
                    // fetch_add returns the earlier count, so adding 1 gives this completion's
                    // count. With total 3, only the third success sees 2 + 1 == 3 and sends. The
                    // failure callback never adds to the count, so after a failure the count stops
                    // short and nothing is sent.
                    if (progress->succeeded.fetch_add(1) + 1 == total) sendAlbum();
                },
                [progress, fail](const foundation::Error& error) {
                    // exchange returns the earlier flag, so only the first failure sees false and
                    // reports; later failures return silently.
                    if (progress->failed.exchange(true)) return;
                    foundation::DispatchQueue::main().async([fail, error] { fail(error); });
                },
                nullptr);
        }
    });
}

void AccountRequestOperator::getPersonalAlbumPhoto(ZVParamValue uid,
                                                   std::function<void(AlbumList)> success,
                                                   Failure failure) {
    ZVReplyMapping<AlbumList> mapping = [](const json& data, const json&) {
        // The reply's data array becomes album records, one per element; anything else gives an
        // empty list.
        return ZVMapped<AlbumList>(recordsOf<ZVAlbumPhotoModel>(data));
    };
    ZVRequestExecutor::send<AlbumList>(
        ZVRequestDescription::accountChecked(ZVHttpMethod::GET,
                                             "/personalAlbumPhoto/list?uid=" + ZVUrlComponent(uid)),
        mapping, std::move(success), std::move(failure));
}

void AccountRequestOperator::deletePersonalAlbumPhotoForUid(ZVParamValue uid, ZVParamValue token,
                                                            ZVParamValue photoId, Done success,
                                                            Failure failure) {
    // uid, token and photoId are all required.
    ZVRequestExecutor::send(signedPost("/personalAlbumPhoto/delete",
                                       {{"uid", uid}, {"token", token}, {"photoId", photoId}}),
                            std::move(success), std::move(failure));
}

void AccountRequestOperator::reportWithUid(ZVParamValue uid, ZVParamValue token,
                                           long long reportType, ZVParamValue reason,
                                           ZVParamValue relatiedId, ZVParamValue content,
                                           Done success, Failure failure) {
    auto d = ZVRequestDescription::accountChecked(ZVHttpMethod::POST, "/api/report");
    // reason goes in the third, optional set instead of the required ones, so a null reason is
    // dropped instead of failing the request. reportType is a plain number and is always present.
    d.buildParameters =
        ZVRequestDescription::signedParameters({{"uid", uid},
                                                {"token", token},
                                                {"reportType", reportType},
                                                {"relatiedId", relatiedId},
                                                {"content", content}},
                                               kMissingArgument, {{"reason", reason}});
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}

void AccountRequestOperator::rejectAllCallWithUid(ZVParamValue uid, ZVParamValue token,
                                                  ZVParamValue otherUid, Done success,
                                                  Failure failure) {
    auto d = signedPost("/recommendCall/noanswer",
                        {{"uid", uid}, {"token", token}, {"otherUid", otherUid}});
    // Only this call sets transportEvent to false; the other signed posts keep the value
    // signedPost leaves.
    d.transportEvent = false;
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}
