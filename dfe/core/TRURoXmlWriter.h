#pragma once
// Base of every fiscal XML writer. Each element that carries a value is
// made by GerarCampo under the field rules (kind, length limits, occurrence);
// broken rules never stop the build, they become alert lines.

#include "dfe/core/TRURoFormatoCampo.h"
#include "dfe/core/TRURoXmlDocument.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TSignature;

class TRURoXmlWriterOptions
{
public:
    virtual ~TRURoXmlWriterOptions() = default;

    QChar DecimalChar = QLatin1Char('.');
    // Every field is checked and its alerts recorded, but no element made.
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    // Kept for the configuration; the writer's document is never indented.
    bool IdentarXML = false;
    // Integral decimals written as integers.
    bool SuprimirDecimais = false;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    // What a line break inside a text becomes.
    QString QuebraLinha = QStringLiteral(";");
};

class TRURoXmlWriter
{
public:
    TRURoXmlWriter();
    virtual ~TRURoXmlWriter();

    TRURoXmlWriter(const TRURoXmlWriter &) = delete;
    TRURoXmlWriter &operator=(const TRURoXmlWriter &) = delete;

    QStringList ListaDeAlertas;
    // Put before every element name as "Prefixo:name" when not empty.
    QString Prefixo;

    // Saved without declaration and without empty-element tags.
    TRURoXmlDocument *Document() const { return m_document.get(); }
    // The writer's own options, made by CreateOptions on first use.
    TRURoXmlWriterOptions *Opcoes();

    virtual TRURoXmlNodePtr CreateElement(const QString &Name, const QString &NamespaceURI = QString(),
                                          const QString &Prefix = QString());
    // One element under the field rules, detached (append it with
    // AppendChild), or nothing when the field is left out. occurrence 1 =
    // required (written even when empty), 0 = optional, below 0 = skipped.
    // The attribute is a "name=value" text. Dates that are no dates raise
    // kv::EConvertError.
    virtual TRURoXmlNodePtr GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min,
                                       int max, int ocorrencias, const QVariant &valor,
                                       const QString &Descricao = QString(), bool ParseTextoXML = true,
                                       const QString &Atributo = QString());
    virtual bool GerarXml() = 0;

    void RegistrarAlerta(const QString &ID, const QString &TAG, const QString &Descricao, const QString &Alerta);

    // CNPJ or CPF by the number of letters and digits (1 to 11 makes a CPF).
    TRURoXmlNodePtr GerarCampoCNPJCPF(const QString &IDCNPJ, const QString &IDCPF, const QString &CNPJCPF,
                                      bool obrigatorio = true, bool PreencheZeros = true);
    // Foreign parties (country other than 1058) get an empty CNPJ element.
    TRURoXmlNodePtr GerarCampoCNPJ(const QString &ID, const QString &CNPJ, int codPais = 1058,
                                   bool obrigatorio = true);
    // The Signature element of the signature data.
    TRURoXmlNodePtr GerarNoAssinatura(const TSignature &Signature);

protected:
    virtual std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() = 0;
    // The final text of every field that is written, for a writer whose
    // layout sets value rules beyond kind and length (sign, least value,
    // pattern): it records an alert for a text the layout refuses. The base
    // has no such rules.
    virtual void ConferirTexto(const QString &ID, const QString &TAG, const QString &Descricao, const QString &Texto);

private:
    std::unique_ptr<TRURoXmlWriterOptions> m_opcoes;
    std::unique_ptr<TRURoXmlDocument> m_document;
};

// The text treatment of the writers, in order: accents removed (other
// characters outside printable ASCII become blanks, line breaks kept), runs
// of blanks collapsed, line breaks (CR LF, CR, LF) replaced by the
// line-break text, trimmed.
QString TratarTextoXml(bool RemoverEspacos2, const QString &Texto, bool RemoverAcentos,
                       const QString &QuebraDeLinha = QStringLiteral(";"), bool SubstituirQuebrasLinha = true);
