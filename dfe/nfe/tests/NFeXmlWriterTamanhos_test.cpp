// Every minimum length the NF-e writer declares for a field, against the
// shortest text the official schema accepts for that element. A minimum
// above the schema's alerts values the authority takes (a one-digit
// transport way of an import declaration drew "Tamanho menor que o mínimo
// permitido"); one below it lets a short text through unannounced. The
// declarations are recorded while the writer writes invoices holding every
// element of the schema, made from the schema itself and read back by the
// reader, and the fixture invoices.

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "SchemaTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <iostream>
#include <set>
#include <tuple>

using namespace nfeteste;

namespace {

// The writer with every field it declares noted against the element made.
class EscritorAnotado : public TNFeXmlWriter
{
public:
    using TNFeXmlWriter::TNFeXmlWriter;

    struct Declaracao
    {
        TRURoFormatoCampo tipo;
        int minimo;
        int ocorrencias;
    };

    TRURoXmlNodePtr CreateElement(const QString &Name, const QString &NamespaceURI,
                                  const QString &Prefix) override
    {
        TRURoXmlNodePtr no = TNFeXmlWriter::CreateElement(Name, NamespaceURI, Prefix);
        // A group element may take the place of a field dropped earlier.
        m_declaracoes.erase(no->LibraryNode());
        return no;
    }

    TRURoXmlNodePtr GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min, int max,
                               int ocorrencias, const QVariant &valor, const QString &Descricao,
                               bool ParseTextoXML, const QString &Atributo) override
    {
        TRURoXmlNodePtr no =
            TNFeXmlWriter::GerarCampo(Tipo, ID, TAG, min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
        if (no)
            m_declaracoes[no->LibraryNode()] = {Tipo, min, ocorrencias};
        return no;
    }

    // Each field element of the written document with its path from the
    // root and its declaration.
    std::vector<std::pair<QString, Declaracao>> campos() const
    {
        std::vector<std::pair<QString, Declaracao>> r;
        percorrer(Document()->Root()->LibraryNode(), QString(), r);
        return r;
    }

private:
    void percorrer(xmlNodePtr no, const QString &acima, std::vector<std::pair<QString, Declaracao>> &r) const
    {
        const QString caminho = (acima.isEmpty() ? QString() : acima + QLatin1Char('/')) +
                                QString::fromUtf8(reinterpret_cast<const char *>(no->name));
        if (const auto it = m_declaracoes.find(no); it != m_declaracoes.end())
            r.emplace_back(caminho, it->second);
        for (xmlNodePtr f = no->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE)
                percorrer(f, caminho, r);
    }

    std::map<const void *, Declaracao> m_declaracoes;
};

bool decimal(TRURoFormatoCampo tipo)
{
    return tipo >= fcDecimal2 && tipo <= fcDecimal10;
}

int casasDecimais(TRURoFormatoCampo tipo)
{
    switch (tipo) {
    case fcDecimal2: return 2;
    case fcDecimal3: return 3;
    case fcDecimal4: return 4;
    case fcDecimal5: return 5;
    case fcDecimal6: return 6;
    case fcDecimal7: return 7;
    case fcDecimal8: return 8;
    default: return 10;
    }
}

// Why the declared minimum disagrees with the schema's; empty when it
// agrees with one of the element's declarations.
QString desacordo(const QString &caminho, const EscritorAnotado::Declaracao &d,
                  const std::vector<xsd::Limite> &doSchema)
{
    const QString tag = caminho.mid(caminho.lastIndexOf(u'/') + 1);
    const auto algum = [&](auto &&aceita) { return std::any_of(doSchema.begin(), doSchema.end(), aceita); };
    // An amount is written with all its decimals: the minimum, raised by the
    // separator, must never pad it or call the shortest amount short.
    if (decimal(d.tipo))
        return d.minimo + 1 <= casasDecimais(d.tipo) + 2 ? QString() : QStringLiteral("pads the amount");
    // A number is padded with zeros up to its minimum, so the minimum never
    // draws the length alert.
    if (d.tipo == fcInteiro || d.tipo == fcInteiro64 || d.tipo == fcNumeroTexto)
        return QString();
    // A CNPJ or CPF is judged by its own rules (digit count and check
    // digits), an empty one included where a party must be named; the state
    // registration of the parties has its own check, which knows when none
    // is due.
    if (tag == u"CNPJ" || tag == u"CPF" || caminho.endsWith(QStringLiteral("emit/IE")) ||
        caminho.endsWith(QStringLiteral("dest/IE")))
        return QString();
    if (d.ocorrencias == 1) {
        // Written even when empty, which is alerted only with a minimum.
        if (!algum([&](const xsd::Limite &l) { return (d.minimo > 0) == (l.minimo > 0); }))
            return QStringLiteral("empty text alerted otherwise");
        // Where the schema takes the empty text but nothing short of some
        // length, one minimum cannot say both: 0 keeps the valid empty text
        // free of alerts.
        if (d.minimo == 0)
            return QString();
    }
    // A text shorter than the minimum is alerted, one character included.
    if (!algum([&](const xsd::Limite &l) { return std::max(d.minimo, 1) == l.minimoNaoVazio; }))
        return QStringLiteral("length alert differs");
    return QString();
}

QStringList fixturas()
{
    return QDir(caminhoGolden(QString())).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

TEST(NFeXmlWriterTamanhos, EveryDeclaredMinimumAgreesWithTheSchema)
{
    fixarFusoHorario();
    const xsd::Schema schema({QStringLiteral("nfe_v4.00.xsd"), QStringLiteral("procNFe_v4.00.xsd")});
    // A processed invoice holds the same NFe: its paths are read as the
    // bare invoice's.
    std::map<QString, std::vector<xsd::Limite>> minimos = schema.minimos(QStringLiteral("NFe"));
    for (auto &[caminho, m] : schema.minimos(QStringLiteral("nfeProc")))
        if (!caminho.startsWith(QStringLiteral("nfeProc/NFe/")))
            minimos[caminho] = m;
    const auto comoNoSchema = [](const QString &caminho) {
        return caminho.startsWith(QStringLiteral("nfeProc/NFe/")) ? caminho.mid(8) : caminho;
    };

    // Invoices of every element: the rounds take the choices (and the codes
    // of the code lists) in turn, and the items of one round take them in
    // turn as well, so every group of the tax situations is written.
    // Codes the schema leaves to a pattern, as the reader's tables know them.
    const std::map<QString, QString> codigos = {
        {QStringLiteral("IBSCBS/CST"), QStringLiteral("000")},
        {QStringLiteral("CSTReg"), QStringLiteral("000")},
        // Liquefied petroleum gas, whose origin shares are written.
        {QStringLiteral("cProdANP"), QStringLiteral("210203001")},
    };
    std::vector<std::pair<QString, QString>> notas;
    for (int rodada = 0; rodada < 8; ++rodada)
        notas.emplace_back(QStringLiteral("exemplo %1").arg(rodada),
                           schema.exemplo(QStringLiteral("NFe"), rodada, QStringLiteral("NFe/infNFe/det"), 40, codigos));
    for (const QString &nome : fixturas()) {
        QFile f(caminhoGolden(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        notas.emplace_back(nome, QString::fromUtf8(f.readAll()));
    }

    struct Linha
    {
        QString caminho;
        TRURoFormatoCampo tipo;
        int minimo;
        int ocorrencias;
        bool operator<(const Linha &o) const
        {
            return std::tie(caminho, tipo, minimo, ocorrencias) < std::tie(o.caminho, o.tipo, o.minimo, o.ocorrencias);
        }
    };
    std::set<Linha> declaradas;
    QSet<QString> foraDoSchema;
    for (const auto &[nome, xml] : notas) {
        SCOPED_TRACE(nome.toStdString());
        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = xml;
        ASSERT_TRUE(leitor.LerXml());
        EscritorAnotado w(&n);
        paraSchema(w);
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        ASSERT_TRUE(w.GerarXml());
        for (const auto &[escrito, d] : w.campos()) {
            const QString caminho = comoNoSchema(escrito);
            if (minimos.count(caminho))
                declaradas.insert({caminho, d.tipo, d.minimo, d.ocorrencias});
            else
                foraDoSchema.insert(caminho);
        }
    }

    // Each declaration the writer made, checked against its element.
    QStringList desacordos;
    QSet<QString> alcancados;
    for (const Linha &l : declaradas) {
        alcancados.insert(l.caminho);
        const std::vector<xsd::Limite> &doSchema = minimos.at(l.caminho);
        const QString motivo = desacordo(l.caminho, {l.tipo, l.minimo, l.ocorrencias}, doSchema);
        if (!motivo.isEmpty()) {
            QStringList m;
            for (const xsd::Limite &v : doSchema)
                m.append(QStringLiteral("%1/%2").arg(v.minimo).arg(v.minimoNaoVazio));
            desacordos.append(QStringLiteral("%1: kind %2, minimum %3, occurrence %4, schema %5 (%6)")
                                  .arg(l.caminho)
                                  .arg(int(l.tipo))
                                  .arg(l.minimo)
                                  .arg(l.ocorrencias)
                                  .arg(m.join(u','), motivo));
        }
    }
    EXPECT_EQ(desacordos, QStringList()) << desacordos.join(u'\n').toStdString();

    // What the writer writes outside the schema package is the layout's
    // own (the elements the fixtures pin with their alerts).
    QStringList semSchema(foraDoSchema.begin(), foraDoSchema.end());
    semSchema.sort();
    std::cout << alcancados.size() << " elementos declarados conferidos de " << minimos.size()
              << " do schema; fora do schema: " << semSchema.join(u' ').toStdString() << std::endl;
    QStringList naoAlcancados;
    for (const auto &[caminho, m] : minimos)
        if (!alcancados.contains(caminho))
            naoAlcancados.append(caminho);
    std::cout << "não alcançados: " << naoAlcancados.join(u' ').toStdString() << std::endl;
}

} // namespace
