-- SPDX-License-Identifier: MIT
-- Wireshark/tshark dissector for the Orvel device configuration protocol.
--
--   UDP 50026  settings-mode requests to a device (104-byte datagrams)
--   UDP 50027  settings-mode replies to the workstation
--   UDP 50024  application-mode frames to a device
--   UDP 50025  application-mode announcements to the workstation
--
-- Addresses travel last octet first; they are shown here in display order.
-- Application-mode frames are unescaped into a tab of their own.
-- Install: copy to ~/.local/lib/wireshark/plugins/ or the global Lua plugin
-- folder, or load once with: tshark -X lua_script:orvel.lua

-- Loaded twice (an installed copy and -X lua_script): the first one serves.
local created, orvel = pcall(Proto, "orvel", "Orvel device configuration protocol")
if not created then return end

local PORT_APP_DEVICE, PORT_APP_HOST, PORT_BOOT_DEVICE, PORT_BOOT_HOST = 50024, 50025, 50026, 50027
local CONFIG_PACKET_SIZE = 104
local CONFIG_REPLY_MIN_SIZE = 24
local FRAME_START, FRAME_END, FRAME_ESCAPE, FRAME_ESCAPE_OFFSET = 0x01, 0x03, 0x1A, 0x40
local FRAME_MAX_PAYLOAD = 128

local OPCODES = {
    [0xA1] = "SET_MAC", [0xA2] = "SET_NET", [0xA4] = "SET_CAN_SPEED", [0xAA] = "PRESENCE",
    [0xAB] = "GET_CONFIG", [0xAC] = "TO_APP", [0xAD] = "COMMIT",
}
local MESSAGE_TYPES = { [0x10] = "DISCOVER", [0x11] = "ANNOUNCE", [0x18] = "TO_SETTINGS" }
local CAN_SPEEDS = {
    [26] = "1000 kbit/s", [27] = "800 kbit/s", [28] = "500 kbit/s", [29] = "250 kbit/s", [30] = "100 kbit/s",
}
local MODES = { [0] = "application mode", [1] = "settings mode" }

local f = {
    channel = ProtoField.string("orvel.channel", "Channel"),
    direction = ProtoField.string("orvel.direction", "Direction"),
    opcode = ProtoField.uint8("orvel.opcode", "Opcode", base.HEX, OPCODES),
    mac = ProtoField.ether("orvel.mac", "MAC address"),
    ip = ProtoField.ipv4("orvel.ip", "IP address"),
    mask = ProtoField.ipv4("orvel.mask", "Subnet mask"),
    gateway = ProtoField.ipv4("orvel.gateway", "Gateway"),
    can_speed_code = ProtoField.uint8("orvel.can_speed_code", "CAN speed", base.DEC, CAN_SPEEDS),
    mode_flag = ProtoField.uint8("orvel.mode_flag", "Mode", base.DEC, MODES),
    unread = ProtoField.bytes("orvel.unread", "Not interpreted"),
    padding = ProtoField.bytes("orvel.padding", "Padding"),
    frame_length = ProtoField.uint16("orvel.frame.length", "Message length (unescaped)"),
    escapes = ProtoField.uint16("orvel.frame.escapes", "Escaped bytes"),
    msg_type = ProtoField.uint8("orvel.msg_type", "Message type", base.HEX, MESSAGE_TYPES),
    msg_byte1 = ProtoField.uint8("orvel.msg_byte1", "Byte 1 (not interpreted)", base.HEX),
}
orvel.fields = f

local e = {
    malformed = ProtoExpert.new("orvel.malformed", "Malformed Orvel datagram", expert.group.MALFORMED,
        expert.severity.ERROR),
    unusual = ProtoExpert.new("orvel.unusual", "Unusual Orvel datagram", expert.group.PROTOCOL,
        expert.severity.WARN),
}
orvel.experts = e

local function all_zero(range)
    for i = 0, range:len() - 1 do
        if range(i, 1):uint() ~= 0 then return false end
    end
    return true
end

-- Addresses are stored last octet first: reading them little-endian shows them in display order.
local function add_address(tree, field, tvb, offset, label)
    local item = tree:add_le(field, tvb(offset, 4))
    if label then item:prepend_text(label) end
    return tvb(offset, 4):le_uint()
end

local function dotted(value)
    return string.format("%d.%d.%d.%d", math.floor(value / 16777216) % 256, math.floor(value / 65536) % 256,
        math.floor(value / 256) % 256, value % 256)
end

local function trailing_zeros(tree, tvb, from)
    if tvb:len() <= from then return end
    local rest = tvb(from)
    local item = tree:add(f.padding, rest)
    if not all_zero(rest) then
        item:add_proto_expert_info(e.unusual, "Padding of a request is not all zero")
    end
end

local function dissect_request(tvb, pinfo, tree)
    local opcode = tvb(0, 1):uint()
    local name = OPCODES[opcode]
    tree:add(f.opcode, tvb(0, 1))
    local info = "Request " .. (name or string.format("0x%02X", opcode))
    local fields_end = 1
    if not name then
        tree:add_proto_expert_info(e.unusual, string.format("Unknown opcode 0x%02X", opcode))
    elseif opcode == 0xA1 and tvb:len() >= 7 then
        tree:add(f.mac, tvb(1, 6)):prepend_text("New ")
        info = info .. " " .. tostring(tvb(1, 6):ether())
        fields_end = 7
    elseif opcode == 0xA2 and tvb:len() >= 13 then
        local ip = add_address(tree, f.ip, tvb, 1, "New ")
        add_address(tree, f.mask, tvb, 5, "New ")
        add_address(tree, f.gateway, tvb, 9, "New ")
        info = info .. " " .. dotted(ip)
        fields_end = 13
    elseif opcode == 0xA4 and tvb:len() >= 2 then
        tree:add(f.can_speed_code, tvb(1, 1)):prepend_text("New ")
        info = info .. " " .. (CAN_SPEEDS[tvb(1, 1):uint()] or ("code " .. tvb(1, 1):uint()))
        fields_end = 2
    end
    trailing_zeros(tree, tvb, fields_end)
    return info
end

local function dissect_reply(tvb, pinfo, tree)
    local opcode = tvb(0, 1):uint()
    tree:add(f.opcode, tvb(0, 1))
    if opcode ~= 0xAB and opcode ~= 0xAA then
        tree:add_proto_expert_info(e.unusual, string.format("Reply with opcode 0x%02X, ignored by the workstation",
            opcode))
        return string.format("Reply 0x%02X", opcode)
    end
    if tvb:len() < CONFIG_REPLY_MIN_SIZE then
        tree:add_proto_expert_info(e.malformed, string.format("Reply of %d bytes, shorter than the %d it must hold",
            tvb:len(), CONFIG_REPLY_MIN_SIZE))
        return "Reply " .. OPCODES[opcode] .. " (truncated)"
    end
    if opcode == 0xAA then
        local ip = add_address(tree, f.ip, tvb, 20)
        return "Presence reply " .. dotted(ip)
    end
    tree:add(f.mac, tvb(1, 6))
    add_address(tree, f.mask, tvb, 7)
    add_address(tree, f.gateway, tvb, 11)
    local can = tree:add(f.can_speed_code, tvb(15, 1))
    if not CAN_SPEEDS[tvb(15, 1):uint()] then can:append_text(" (unknown code)") end
    local mode = tvb(16, 1):uint()
    tree:add(f.mode_flag, tvb(16, 1))
    tree:add(f.unread, tvb(17, 3))
    local ip = add_address(tree, f.ip, tvb, 20)
    if tvb:len() > CONFIG_REPLY_MIN_SIZE then tree:add(f.unread, tvb(CONFIG_REPLY_MIN_SIZE)) end
    return "Configuration reply " .. dotted(ip) .. " (" .. (MODES[mode] or ("mode flag " .. mode)) .. ")"
end

-- The decoder of the workstation, byte by byte: the first complete frame, or why there is none.
local function unescape(tvb)
    local bytes, escapes = {}, 0
    local start = nil
    for i = 0, tvb:len() - 1 do
        if tvb(i, 1):uint() == FRAME_START then start = i break end
    end
    if start == nil then return nil, "no frame start byte (0x01)" end
    local pending = false
    for i = start + 1, tvb:len() - 1 do
        local b = tvb(i, 1):uint()
        if b == FRAME_START then
            return nil, string.format("start byte inside the frame at offset %d", i)
        elseif b == FRAME_END then
            return bytes, nil, escapes, start, i
        elseif b == FRAME_ESCAPE then
            pending = true
        else
            if pending then
                b = (b - FRAME_ESCAPE_OFFSET) % 256
                escapes = escapes + 1
                pending = false
            end
            bytes[#bytes + 1] = b
            if #bytes > FRAME_MAX_PAYLOAD then
                return nil, string.format("message longer than %d bytes", FRAME_MAX_PAYLOAD)
            end
        end
    end
    return nil, "frame without end byte (0x03)"
end

local function dissect_frame(tvb, pinfo, tree)
    local bytes, problem, escapes, start, stop = unescape(tvb)
    if bytes == nil then
        tree:add_proto_expert_info(e.malformed, "Malformed frame: " .. problem)
        return "Malformed frame"
    end
    if start > 0 then
        tree:add_proto_expert_info(e.unusual, string.format("%d bytes before the frame start", start))
    end
    if stop < tvb:len() - 1 then
        tree:add_proto_expert_info(e.unusual, string.format("%d bytes after the frame end", tvb:len() - 1 - stop))
    end
    tree:add(f.frame_length, tvb(start, stop - start + 1), #bytes)
    tree:add(f.escapes, tvb(start, stop - start + 1), escapes)
    if #bytes == 0 then
        tree:add_proto_expert_info(e.malformed, "Empty message")
        return "Empty frame"
    end
    local raw = {}
    for i, b in ipairs(bytes) do raw[i] = string.char(b) end
    local message = ByteArray.new(table.concat(raw), true):tvb("Unescaped message")
    local kind = message(0, 1):uint()
    tree:add(f.msg_type, message(0, 1))
    if kind == 0x11 then
        if message:len() < 6 then
            tree:add_proto_expert_info(e.malformed, string.format("Announcement of %d bytes, shorter than 6",
                message:len()))
            return "Announcement (truncated)"
        end
        tree:add(f.msg_byte1, message(1, 1))
        local ip = add_address(tree, f.ip, message, 2)
        if message:len() > 6 then tree:add(f.unread, message(6)) end
        return "Announcement " .. dotted(ip)
    elseif kind == 0x10 then
        if message:len() ~= CONFIG_PACKET_SIZE then
            tree:add_proto_expert_info(e.unusual, string.format("Discovery of %d bytes, expected %d", message:len(),
                CONFIG_PACKET_SIZE))
        end
        trailing_zeros(tree, message, 1)
        return "Discovery"
    elseif kind == 0x18 then
        if message:len() ~= 1 then
            tree:add_proto_expert_info(e.unusual, "Change to settings mode longer than its 1 byte")
        end
        return "Change to settings mode"
    end
    tree:add_proto_expert_info(e.unusual, string.format("Unknown message type 0x%02X", kind))
    return string.format("Message 0x%02X", kind)
end

local function port_role(pinfo)
    for _, port in ipairs({ pinfo.dst_port, pinfo.src_port }) do
        if port == PORT_BOOT_DEVICE then return "settings", "request" end
        if port == PORT_BOOT_HOST then return "settings", "reply" end
        if port == PORT_APP_DEVICE then return "application", "request" end
        if port == PORT_APP_HOST then return "application", "announcement" end
    end
end

function orvel.dissector(tvb, pinfo, tree)
    local channel, direction = port_role(pinfo)
    if channel == nil then return 0 end
    pinfo.cols.protocol = "ORVEL"
    local subtree = tree:add(orvel, tvb(), "Orvel, " .. channel .. " mode " .. direction)
    subtree:add(f.channel, channel):set_generated()
    subtree:add(f.direction, direction):set_generated()
    local info
    if tvb:len() == 0 then
        subtree:add_proto_expert_info(e.malformed, "Empty datagram")
        info = "Empty datagram"
    elseif channel == "application" then
        info = dissect_frame(tvb, pinfo, subtree)
    else
        if tvb:len() ~= CONFIG_PACKET_SIZE and direction == "request" then
            subtree:add_proto_expert_info(e.unusual, string.format("Request of %d bytes, expected %d", tvb:len(),
                CONFIG_PACKET_SIZE))
        end
        if direction == "request" then
            info = dissect_request(tvb, pinfo, subtree)
        else
            info = dissect_reply(tvb, pinfo, subtree)
        end
    end
    pinfo.cols.info = info
    return tvb:len()
end

DissectorTable.get("udp.port"):add(PORT_APP_DEVICE .. "-" .. PORT_BOOT_HOST, orvel)
