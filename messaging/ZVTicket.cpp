/*
 * Turns the server's ticket JSON into a ZVTicketModel and copies that into a client ZVTicket,
 * whose identity is its object.
 */
#include "messaging/ZVTicket.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVTicketModel> ZVTicketModel::initWithDictionary(const nlohmann::json& d) {
    // The values are taken as they come: a ticket id sent as numeric text
    // still names the ticket.
    foundation::Value source(d);
    auto model = std::make_shared<ZVTicketModel>();
    model->ticketId = ZVJsonMapper::number(source["ticketId"]);
    model->activityId = ZVJsonMapper::number(source["activityId"]);
    model->ownerUid = ZVJsonMapper::number(source["ownerUid"]);
    model->senderUid = ZVJsonMapper::number(source["senderUid"]);
    model->status = ZVJsonMapper::number(source["status"]);
    model->createTime = ZVJsonMapper::number(source["createTime"]);
    model->expireTime = ZVJsonMapper::number(source["expireTime"]);
    return model;
}

std::shared_ptr<ZVTicket> ZVTicket::initWithModel(const ZVTicketModel& model) {
    auto ticket = std::make_shared<ZVTicket>();
    // Assigns only the shared ZVTicketFields part; each call makes a new object, so two tickets
    // made from one model are still different tickets.
    static_cast<ZVTicketFields&>(*ticket) = model;
    return ticket;
}
