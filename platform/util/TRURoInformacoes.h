#pragma once
// Named values a device driver keeps from its printer's answers: texts by
// name, read back as text, as a whole number, or as a number with two
// implied decimals (the digits "000000001234" read 12.34).

#include <QString>

#include <vector>

// One entry of the list. Not named TRURoInformacao: that is the value
// holder of the card-payment exchange files, another class.
class TRURoInformacoesItem
{
public:
    QString Nome;
    QString AsString;

    // Digits only ("," and "." dropped, a leading sign kept) read as cents:
    // "000000001234" and "12,34" give 1234. Raises kv::EConvertError for a
    // text that is not such a number; an empty text gives 0.
    qint64 AsCentavos() const;
    // A whole number; raises kv::EConvertError for anything else, 0 when empty.
    qint64 AsInteger() const;
};

class TRURoInformacoes
{
public:
    int Count() const { return int(m_itens.size()); }
    const TRURoInformacoesItem &Items(int i) const { return m_itens.at(size_t(i)); }
    // Stores the value under the name (names compared without case),
    // replacing what was there.
    TRURoInformacoesItem &AddField(const QString &nome, const QString &valor);
    // The entry of that name, or null.
    const TRURoInformacoesItem *FindFieldByName(const QString &nome) const;
    // The text under the name; empty when there is none.
    QString Valor(const QString &nome) const;
    void Clear() { m_itens.clear(); }

private:
    std::vector<TRURoInformacoesItem> m_itens;
};
