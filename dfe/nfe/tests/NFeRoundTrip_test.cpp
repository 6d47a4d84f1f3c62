// Every fixture invoice read back into a model and written again gives the
// same text: what the writer writes, the reader reads whole.

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

struct CasoIdaEVolta
{
    const char *arquivo;
    // Some fixtures pin output the current schema package refuses.
    bool validaNoSchema;
    // The technical responsible's code, which lives in the writer's
    // configuration rather than in the document ("" for none).
    const char *csrt = "";
};

const CasoIdaEVolta casosIdaEVolta[] = {
    {"venda-simples.xml", true},
    {"simples-nacional.xml", true},
    {"icms-st.xml", true},
    {"ipi-tributado.xml", true},
    {"servico-issqn.xml", true},
    {"interestadual-consumidor-final.xml", true},
    {"nfce-cartao-troco.xml", true},
    {"fora-do-schema.xml", false},
    {"transporte-volumes.xml", true, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"},
    {"reforma-ibs-cbs.xml", true},
    {"compra-governamental.xml", true},
    {"reforma-fora-do-schema.xml", false},
    {"nfe-processada.xml", true},
};

QString lerFixture(const QString &nome)
{
    QFile arquivo(caminhoGolden(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(arquivo.readAll());
}

TEST(NFeRoundTrip, EveryFixtureInvoiceReadAndWrittenAgainGivesTheSameText)
{
    fixarFusoHorario();
    for (const CasoIdaEVolta &caso : casosIdaEVolta) {
        SCOPED_TRACE(caso.arquivo);
        const QString original = lerFixture(QString::fromLatin1(caso.arquivo));
        ASSERT_FALSE(original.isEmpty()) << "falta a fixture";

        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = original;
        ASSERT_TRUE(leitor.LerXml());

        TNFeXmlWriter w(&n);
        paraSchema(w);
        if (*caso.csrt) {
            w.IdCSRT = n.infRespTec.idCSRT;
            w.CSRT = QString::fromLatin1(caso.csrt);
        }
        ASSERT_TRUE(w.GerarXml());
        const QString reescrito = w.Document()->GetXml();
        EXPECT_EQ(reescrito, original);
        EXPECT_EQ(w.ListaDeAlertas, QStringList());
        if (caso.validaNoSchema) {
            const bool processada = reescrito.startsWith(QStringLiteral("<nfeProc"));
            EXPECT_EQ(errosDeSchema(reescrito, processada ? QStringLiteral("procNFe_v4.00.xsd")
                                                          : QStringLiteral("nfe_v4.00.xsd")),
                      QStringList());
        }
    }
}

// A fixture added to the folder without a place above would escape the
// round trip.
TEST(NFeRoundTrip, EveryInvoiceInTheFixtureFolderIsInTheRoundTrip)
{
    QStringList listadas;
    for (const CasoIdaEVolta &caso : casosIdaEVolta)
        listadas.append(QString::fromLatin1(caso.arquivo));
    const QDir pasta(caminhoGolden(QString()));
    for (const QString &arquivo : pasta.entryList({QStringLiteral("*.xml")}, QDir::Files))
        EXPECT_TRUE(listadas.contains(arquivo)) << arquivo.toStdString();
}

} // namespace
