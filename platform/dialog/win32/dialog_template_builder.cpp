// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/dialog_template_builder.h"

#include <string>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/win32/wide_text.h"
#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

namespace {

// Predefined classes of a dialog item, by ordinal, as resource compilers write them.
constexpr std::uint16_t kClassButton = 0x0080;
constexpr std::uint16_t kClassEdit = 0x0081;
constexpr std::uint16_t kClassStatic = 0x0082;
constexpr std::uint16_t kClassListBox = 0x0083;

// Copies unit by unit up to the terminator; text must not be null.
std::wstring WideFromUtf16(const char16_t* text)
{
    std::wstring wide;
    for (; *text != u'\0'; ++text)
        wide.push_back(static_cast<wchar_t>(*text));
    return wide;
}

// Collects the template as a run of 16-bit words. Wider values and strings are split into words,
// so alignment can be judged by the word count alone.
class TemplateWriter {
public:
    void Word(std::uint16_t value)
    {
        m_words.push_back(value);
    }
    void Short(int value)
    {
        // Keeps the two's complement bits: -1 is written as 0xFFFF.
        Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    }
    void Dword(std::uint32_t value)
    {
        // Low word first, as Windows lays out a 32-bit value: 0x12345678 becomes 0x5678, 0x1234.
        Word(static_cast<std::uint16_t>(value & 0xFFFFu));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void String(const std::wstring& text)
    {
        for (wchar_t unit : text)
            Word(static_cast<std::uint16_t>(unit));
        // The terminator is written for an empty text too, so that the reader finds the next
        // field.
        Word(0);
    }
    void Ordinal(std::uint16_t ordinal)
    {
        // 0xFFFF in place of a string's first unit says that an ordinal follows.
        Word(0xFFFF);
        Word(ordinal);
    }
    void AlignDword()
    {
        // Two words make a DWORD, so an odd count needs one word of padding.
        if (m_words.size() % 2 != 0)
            Word(0);
    }
    /// Patched after the controls are counted.
    std::size_t Position() const
    {
        return m_words.size();
    }
    void Patch(std::size_t position, std::uint16_t value)
    {
        m_words[position] = value;
    }
    std::vector<std::uint16_t> Take()
    {
        // Moves the words out, so this is the last call on a writer.
        return std::move(m_words);
    }

private:
    std::vector<std::uint16_t> m_words;
};

void WriteControl(TemplateWriter& out, const ControlTemplate& control)
{
    // Each item must start on a DWORD boundary, and the texts before it have any length. The
    // header takes 15 words before the caption; with "Hey" (4 words with its terminator) and no
    // font that is 19, so one zero word is added.
    out.AlignDword();
    out.Dword(0);  // help id
    out.Dword(control.exStyle);
    out.Dword(control.style);
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.width);
    out.Short(control.height);
    out.Dword(static_cast<std::uint32_t>(control.id));  // ID_STATIC stays -1, as resource files write it
    switch (control.controlClass) {
    case ControlClass::Button:
        out.Ordinal(kClassButton);
        break;
    case ControlClass::Static:
        out.Ordinal(kClassStatic);
        break;
    case ControlClass::Edit:
        out.Ordinal(kClassEdit);
        break;
    case ControlClass::ListBox:
        out.Ordinal(kClassListBox);
        break;
    case ControlClass::Progress:
        // The progress bar has no predefined ordinal, so its class is written by name.
        out.String(WideFromUtf16(ClassName(control.controlClass)));
        break;
    }
    out.String(WideFromUtf8(control.text));
    out.Word(0);  // no creation data
}

}  // namespace

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate)
{
    TemplateWriter out;
    out.Word(1);       // extended template, version 1
    out.Word(0xFFFF);  // its signature
    out.Dword(0);      // help id
    out.Dword(dialogTemplate.exStyle);
    out.Dword(dialogTemplate.style);
    // The dialog manager reads exactly this many items, so the loop below must write one for each
    // control.
    out.Word(static_cast<std::uint16_t>(dialogTemplate.controls.size()));
    out.Short(dialogTemplate.x);
    out.Short(dialogTemplate.y);
    out.Short(dialogTemplate.width);
    out.Short(dialogTemplate.height);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.String(WideFromUtf8(dialogTemplate.caption));
    // The font fields are there only if the style has this bit. Written without it, they would be
    // read as part of the first item.
    if ((dialogTemplate.style & DS_SETFONT) != 0) {
        out.Word(static_cast<std::uint16_t>(dialogTemplate.pointSize));
        out.Word(FW_NORMAL);
        // Low byte first in memory: DEFAULT_CHARSET is 1, so 0x0100 is stored as the bytes 0 and
        // 1.
        out.Word(DEFAULT_CHARSET << 8);  // italic 0, then the character set
        out.String(WideFromUtf8(dialogTemplate.fontFace));
    }
    // Table order becomes the order of the child windows, on which tab order and
    // Win32Window::NameControls depend.
    for (const ControlTemplate& control : dialogTemplate.controls)
        WriteControl(out, control);
    return out.Take();
}

}  // namespace orvel::dialog::win32
