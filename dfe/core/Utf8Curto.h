#pragma once
// UTF-8 of a text handed to libxml2. Element names and field values are
// short and almost always ASCII: those are copied into a buffer on the
// stack, so building a document costs no allocation per name or value.

#include <QByteArray>
#include <QStringView>

namespace kv::xml {

class Utf8Curto
{
public:
    explicit Utf8Curto(QStringView texto)
    {
        const qsizetype n = texto.size();
        if (n < Capacidade) {
            const char16_t *u = texto.utf16();
            qsizetype i = 0;
            for (; i < n && u[i] < 0x80; ++i)
                m_curto[i] = static_cast<char>(u[i]);
            if (i == n) {
                m_curto[n] = '\0';
                m_dados = m_curto;
                m_tamanho = n;
                return;
            }
        }
        m_longo = texto.toUtf8();
        m_dados = m_longo.constData();
        m_tamanho = m_longo.size();
    }

    Utf8Curto(const Utf8Curto &) = delete;
    Utf8Curto &operator=(const Utf8Curto &) = delete;

    // Zero-terminated.
    const unsigned char *dados() const { return reinterpret_cast<const unsigned char *>(m_dados); }
    int tamanho() const { return static_cast<int>(m_tamanho); }

private:
    static constexpr qsizetype Capacidade = 128;
    char m_curto[Capacidade];
    QByteArray m_longo;
    const char *m_dados = nullptr;
    qsizetype m_tamanho = 0;
};

} // namespace kv::xml
