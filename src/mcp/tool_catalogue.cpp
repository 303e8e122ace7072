/*
 * Holds the tool list that the proxy offers as one JSON text inside the program and parses it on
 * demand. The text is an array with one object per tool, each with a name, a description and an
 * inputSchema for its arguments. handle_jsonrpc_request puts the parsed array under "tools" when a
 * client asks for tools/list. The schemas are only data here: limits such as 1 to 20 for steps in
 * canvas_history inform the client, while tools/call passes its params on without consulting this
 * list. A tool added or renamed here therefore needs matching code where calls are carried out.
 */
#include "mcp/tool_catalogue.hpp"

#include <cstdio>
#include <cstdlib>

namespace quillary {
namespace {

// The catalogue as clients see it; descriptions are sent verbatim.
constexpr const char* kCatalogue = R"JSON([
{"name": "canvas_get_state",
 "description": "获取当前 Quillary 画布状态，包括当前画稿路径、名称、背景、视口变换与画布上所有元素的摘要列表（含 id、类型、位置、尺寸、文本）。将 include_image 设为 true 可同时返回当前画布的 JPEG 截图以便视觉检查。",
 "inputSchema": {"type": "object", "properties": {
   "include_image": {"type": "boolean", "description": "是否同时附带当前画布的 JPEG 截图（base64 image content），默认 false"}}}},
{"name": "canvas_add_elements",
 "description": "批量向当前画布添加图形、文字、连线或自由路径元素，支持一次性写入并记入 Undo 历史。",
 "inputSchema": {"type": "object", "required": ["elements"], "properties": {
   "elements": {"type": "array", "description": "要添加的元素列表", "items": {"type": "object", "required": ["type"], "properties": {
     "type": {"type": "string", "enum": ["rectangle", "ellipse", "circle", "diamond", "text", "line", "arrow", "path"]},
     "left": {"type": "number", "description": "左上角 X 坐标（画布坐标系）"},
     "top": {"type": "number", "description": "左上角 Y 坐标（画布坐标系）"},
     "width": {"type": "number", "description": "宽度（图形适用）"},
     "height": {"type": "number", "description": "高度（图形适用）"},
     "radius": {"type": "number", "description": "半径（circle 适用）"},
     "text": {"type": "string", "description": "文字内容（text 适用）"},
     "fontSize": {"type": "number", "description": "字号，默认 28"},
     "x1": {"type": "number", "description": "起点 X（line/arrow 适用）"},
     "y1": {"type": "number", "description": "起点 Y（line/arrow 适用）"},
     "x2": {"type": "number", "description": "终点 X（line/arrow 适用）"},
     "y2": {"type": "number", "description": "终点 Y（line/arrow 适用）"},
     "points": {"type": "array", "description": "自由路径点集（path 适用）", "items": {"type": "object", "required": ["x", "y"], "properties": {
       "x": {"type": "number"}, "y": {"type": "number"}}}},
     "stroke": {"type": "string", "description": "描边颜色（十六进制或 transparent）"},
     "fill": {"type": "string", "description": "填充颜色（十六进制或 transparent）"},
     "strokeWidth": {"type": "number", "description": "线宽（px）"},
     "dashed": {"type": "boolean", "description": "是否虚线"},
     "label": {"type": "string", "description": "连线标签文字（line/arrow 适用）"}}}},
   "fit_content": {"type": "boolean", "description": "添加完成后是否自动缩放画布以完整展示内容，默认 false"}}}},
{"name": "canvas_update_elements",
 "description": "按元素 sketchloomId 批量修改已有元素的坐标、尺寸、颜色、线宽或文字标题。",
 "inputSchema": {"type": "object", "required": ["updates"], "properties": {
   "updates": {"type": "array", "items": {"type": "object", "required": ["id"], "properties": {
     "id": {"type": "string", "description": "元素 sketchloomId"},
     "left": {"type": "number"},
     "top": {"type": "number"},
     "dx": {"type": "number", "description": "相对水平位移"},
     "dy": {"type": "number", "description": "相对垂直位移"},
     "stroke": {"type": "string", "description": "描边颜色（十六进制或 transparent）"},
     "fill": {"type": "string"},
     "strokeWidth": {"type": "number"},
     "text": {"type": "string", "description": "新的文字内容或流程节点/连线标题"},
     "opacity": {"type": "number"},
     "angle": {"type": "number"}}}}}}},
{"name": "canvas_delete_elements",
 "description": "按元素 id 删除画布上的元素，或清空整个画布（支持 Undo 撤回）。",
 "inputSchema": {"type": "object", "properties": {
   "ids": {"type": "array", "items": {"type": "string"}, "description": "要删除的元素 sketchloomId 列表"},
   "clear_all": {"type": "boolean", "description": "设为 true 时清空整个画布"}}}},
{"name": "canvas_history",
 "description": "执行画布撤销（undo）或重做（redo）。",
 "inputSchema": {"type": "object", "required": ["action"], "properties": {
   "action": {"type": "string", "enum": ["undo", "redo"]},
   "steps": {"type": "integer", "minimum": 1, "maximum": 20, "description": "连续执行步数，默认 1"}}}},
{"name": "canvas_set_view",
 "description": "切换画布纸张背景（点阵/方格/纯白）或调整视口缩放与居中适配。",
 "inputSchema": {"type": "object", "properties": {
   "background": {"type": "string", "enum": ["paper", "grid", "white", "watercolor", "linen", "kraft", "engineering", "blueprint", "slate"]},
   "fit_content": {"type": "boolean"},
   "reset_zoom": {"type": "boolean"},
   "zoom": {"type": "number", "minimum": 0.1, "maximum": 8.0}}}},
{"name": "flowchart_create",
 "description": "一键创建结构化流程图：传入节点（nodes）与连线（edges），自动生成绑定端口的 Quillary 流程节点和智能连线，并支持自动排版。",
 "inputSchema": {"type": "object", "required": ["nodes"], "properties": {
   "nodes": {"type": "array", "items": {"type": "object", "required": ["key", "title"], "properties": {
     "key": {"type": "string", "description": "节点逻辑标识，供 edges 的 from/to 引用"},
     "title": {"type": "string", "description": "节点显示文案"},
     "shape": {"type": "string", "enum": ["rectangle", "diamond", "ellipse", "circle"], "description": "节点形状，默认 rectangle"},
     "x": {"type": "number", "description": "可选中心 X 坐标，省略则自动排版"},
     "y": {"type": "number", "description": "可选中心 Y 坐标，省略则自动排版"},
     "width": {"type": "number"},
     "height": {"type": "number"},
     "fill": {"type": "string"},
     "stroke": {"type": "string", "description": "节点描边颜色（十六进制或 transparent）"},
     "textColor": {"type": "string"}}}},
   "edges": {"type": "array", "items": {"type": "object", "required": ["from", "to"], "properties": {
     "from": {"type": "string", "description": "起点节点 key"},
     "to": {"type": "string", "description": "终点节点 key"},
     "label": {"type": "string", "description": "连线分支标签，如 是 / 否"},
     "fromPort": {"type": "integer", "enum": [0, 1, 2, 3], "description": "0=上, 1=右, 2=下, 3=左"},
     "toPort": {"type": "integer", "enum": [0, 1, 2, 3], "description": "0=上, 1=右, 2=下, 3=左"},
     "arrow": {"type": "boolean", "description": "是否带箭头，默认 true"}}}},
   "direction": {"type": "string", "enum": ["horizontal", "vertical"], "description": "自动排版方向，默认 horizontal"},
   "clear_existing": {"type": "boolean", "description": "是否在创建前清空画布，默认 false"},
   "fit_content": {"type": "boolean", "description": "创建后是否自动居中适配画布，默认 true"}}}},
{"name": "workspace_list",
 "description": "列出 Quillary 中所有工作区项目及其已关联（挂载）的本地文件夹路径。",
 "inputSchema": {"type": "object", "properties": {}}},
{"name": "workspace_create",
 "description": "新建一个工作区项目，可选是否立即切换到该项目。",
 "inputSchema": {"type": "object", "required": ["name"], "properties": {
   "name": {"type": "string", "description": "新项目名称"},
   "switch_to": {"type": "boolean", "description": "创建后是否在 UI 中切换到该项目，默认 true"}}}},
{"name": "workspace_link_folder",
 "description": "将本地文件夹路径关联（挂载）到指定的工作区项目中，侧边栏会自动刷新显示目录树。",
 "inputSchema": {"type": "object", "required": ["path"], "properties": {
   "project_id": {"type": "string", "description": "目标项目 ID，不传则默认使用 default 工作区"},
   "path": {"type": "string", "description": "本地文件夹的绝对路径"}}}},
{"name": "workspace_unlink_folder",
 "description": "从指定工作区项目中解除关联（卸载）某个本地文件夹。",
 "inputSchema": {"type": "object", "required": ["path"], "properties": {
   "project_id": {"type": "string", "description": "目标项目 ID，不传则默认使用 default 工作区"},
   "path": {"type": "string", "description": "要解除关联的目录绝对路径"}}}},
{"name": "file_search",
 "description": "在指定工作区项目已关联的目录中搜索 .quillary / .sketchloom / .json 画稿文件。",
 "inputSchema": {"type": "object", "properties": {
   "project_id": {"type": "string", "description": "项目 ID，默认 default"},
   "query": {"type": "string", "description": "文件名关键字，留空返回前 50 个画稿"}}}},
{"name": "file_manage",
 "description": "管理当前窗口的画稿：新建空白画稿（new）、打开指定路径画稿（open）或保存当前画稿（save，支持指定 save_as_path 直接保存无需弹窗）。",
 "inputSchema": {"type": "object", "required": ["action"], "properties": {
   "action": {"type": "string", "enum": ["new", "open", "save"]},
   "path": {"type": "string", "description": "open 时必填的目标文件绝对路径；save 时可选，传入则直接另存到该 .sketchloom 路径"}}}},
{"name": "live_list_displays",
 "description": "列出当前电脑可用的显示器列表，供开启指定屏幕全屏直播时选择 screen_index。",
 "inputSchema": {"type": "object", "properties": {}}},
{"name": "live_control",
 "description": "控制 Quillary 直播与投屏演示：查询状态（status）、开启独立观众窗口/指定屏全屏/局域网 HTTP 直播（start）、暂停（pause）、继续（resume）或结束（stop）。开启 lan 直播时会返回局域网观看链接 invitation。",
 "inputSchema": {"type": "object", "required": ["action"], "properties": {
   "action": {"type": "string", "enum": ["status", "start", "pause", "resume", "stop"]},
   "mode": {"type": "string", "enum": ["local", "screen", "lan"], "description": "start 时的演示模式：local（独立观众窗口，默认）、screen（指定显示器全屏）、lan（同一局域网扫码观看）"},
   "screen_index": {"type": "integer", "minimum": 0, "description": "mode 为 screen 时的显示器索引（来自 live_list_displays）"}}}}
])JSON";

}  // namespace

// Parses the text afresh on each call and returns an independent value, so a caller may change or
// move it without affecting later calls, and there is no shared result to guard between threads.
// The array keeps the tools in the order written, but nlohmann::json sorts object keys: an entry
// written as name, description, inputSchema is sent as description, inputSchema, name. Code that
// compares the output byte for byte has to expect the sorted form; to a JSON reader the key order
// has no meaning.
nlohmann::json tool_definitions() {
  // The null argument means no parser callback, and false turns exceptions off, so a syntax error
  // gives a discarded value to test instead of a throw. The parser takes strict JSON: a trailing
  // comma, a comment or bytes that are not valid UTF-8 are errors, so the Chinese descriptions
  // must reach it as UTF-8. Because the literal is raw, C++ handles no escapes in it; a \n written
  // there would reach the JSON parser as two characters and become a line feed only then.
  auto parsed = nlohmann::json::parse(kCatalogue, nullptr, false);
  // The test catches broken syntax only. A well-formed text with a misspelt field, a repeated key
  // or a tool without inputSchema passes and goes out to clients, so after an edit the tools/list
  // answer is worth reading too. One missing bracket spoils the whole list, not just the entry it
  // belongs to.
  if (parsed.is_discarded()) {
    // The text is part of the program; failing to parse it is a build fault, not a user error.
    std::fputs("valid MCP tools schema\n", stderr);
    // Ends the process at once, without unwinding or running destructors, so no caller has to
    // handle an unusable catalogue. The message goes to stderr because the proxy's stdout carries
    // the protocol's answers, one per line.
    std::abort();
  }
  // A local of the return type, so the list is moved or built in place rather than copied.
  return parsed;
}

}  // namespace quillary
