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

#include <iostream>
#include <set>

using namespace nfeteste;

namespace {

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
    // turn as well, so every group of the tax situations is written. Codes
    // the schema leaves to a pattern are given as the reader's tables know
    // them.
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

    std::set<xsd::Campo> declarados;
    QSet<QString> foraDoSchema;
    for (const auto &[nome, xml] : notas) {
        SCOPED_TRACE(nome.toStdString());
        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = xml;
        ASSERT_TRUE(leitor.LerXml());
        xsd::Anotado<TNFeXmlWriter> w(&n);
        paraSchema(w);
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        ASSERT_TRUE(w.GerarXml());
        for (const auto &[escrito, d] : w.campos()) {
            const QString caminho = comoNoSchema(escrito);
            if (minimos.count(caminho))
                declarados.insert({caminho, d.tipo, d.minimo, d.ocorrencias});
            else
                foraDoSchema.insert(caminho);
        }
    }

    // Each declaration the writer made, checked against its element. The
    // state registration of the parties has its own check, which knows when
    // none is due.
    QStringList desacordos;
    QSet<QString> conferidos;
    for (const xsd::Campo &c : declarados) {
        conferidos.insert(c.caminho);
        if (c.caminho.endsWith(QStringLiteral("emit/IE")) || c.caminho.endsWith(QStringLiteral("dest/IE")))
            continue;
        const std::vector<xsd::Limite> &doSchema = minimos.at(c.caminho);
        if (const QString motivo = xsd::desacordo(c, doSchema); !motivo.isEmpty())
            desacordos.append(xsd::linhaDeDesacordo(c, doSchema, motivo));
    }
    EXPECT_EQ(desacordos, QStringList()) << desacordos.join(u'\n').toStdString();

    // What the writer writes outside the schema package is the layout's own
    // (the elements the fixtures pin with their alerts); what no invoice
    // reached the writer does not write, or writes only outside layout 4.00.
    QStringList semSchema(foraDoSchema.begin(), foraDoSchema.end());
    semSchema.sort();
    QStringList naoAlcancados;
    for (const auto &[caminho, m] : minimos)
        if (!conferidos.contains(caminho))
            naoAlcancados.append(caminho);
    std::cout << conferidos.size() << " de " << minimos.size() << " elementos do schema conferidos\nfora do schema: "
              << semSchema.join(u' ').toStdString() << "\nnão alcançados: " << naoAlcancados.join(u' ').toStdString()
              << std::endl;
}

} // namespace
