// Every minimum length the event writer declares, against the shortest text
// the official schemas accept: the batch and event fields against the event
// layout, each detail against the detail schema of its type. The events are
// made from the detail schemas themselves (every element present, each
// choice and code in turn) and read back by the event reader, so a field
// the reader loses is not written either and shows here as well.

#include "ApoioMensagens.h"
#include "dfe/nfe/messages/TRetEventoNFe.h"
#include "dfe/nfe/tests/SchemaTeste.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <set>

using namespace msgteste;

namespace {

// Each type the writer writes a detail for, with its detail schema (the
// package names one file with a blank before its extension). The presumed
// credit (211110) is left out: its layout names the groups otherwise
// (gCredPresOper) than this schema package does.
const struct
{
    const char *codigo;
    const char *arquivo;
} kTiposComDetalhe[] = {
    {"110001", "e110001_v1.00.xsd"}, {"110110", "e110110_v1.00.xsd"}, {"110111", "e110111_v1.00.xsd"},
    {"110112", "e110112_v1.00.xsd"}, {"110130", "e110130_v1.00.xsd"}, {"110131", "e110131_v1.00.xsd"},
    {"110140", "e110140_v1.00.xsd"}, {"110150", "e110150_v1.00.xsd"}, {"110192", "e110192_v1.00.xsd"},
    {"110193", "e110193_v1.00.xsd"}, {"110750", "e110750_v1.00.xsd"}, {"110751", "e110751_v1.00.xsd"},
    {"111500", "e111500_v1.00.xsd"}, {"111501", "e111501_v1.00.xsd"}, {"111502", "e111502_v1.00.xsd"},
    {"111503", "e111503_v1.00.xsd"}, {"112110", "e112110_v1.00.xsd"}, {"112120", "e112120_v1.00 .xsd"},
    {"112130", "e112130_v1.00.xsd"}, {"112140", "e112140_v1.00.xsd"}, {"112150", "e112150_v1.00.xsd"},
    {"210200", "e210200_v1.00.xsd"}, {"210210", "e210210_v1.00.xsd"}, {"210220", "e210220_v1.00.xsd"},
    {"210240", "e210240_v1.00.xsd"}, {"211124", "e211124_v1.00.xsd"}, {"211128", "e211128_v1.00.xsd"},
    {"211130", "e211130_v1.00.xsd"}, {"211140", "e211140_v1.00.xsd"}, {"211150", "e211150_v1.00.xsd"},
    {"212110", "e212110_v1.00.xsd"}, {"212120", "e212120_v1.00.xsd"}, {"790700", "e790700_v1.00.xsd"},
};

// An event of that type around the detail, as the authority lists it.
QString eventoCom(const QString &codigo, QString detalhe)
{
    detalhe.replace(QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QString());
    return QStringLiteral("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"ID") +
           codigo + chave() + QStringLiteral("01\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>") + kCNPJ +
           QStringLiteral("</CNPJ><chNFe>") + chave() +
           QStringLiteral("</chNFe><dhEvento>2025-03-10T14:30:00-03:00</dhEvento><tpEvento>") + codigo +
           QStringLiteral("</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>") + detalhe +
           QStringLiteral("</infEvento></evento>");
}

TEST(EventoNFeTamanhos, EveryDeclaredMinimumAgreesWithTheSchemas)
{
    const nfeteste::xsd::Schema lote({QStringLiteral("envEvento_v1.00.xsd")});
    const std::map<QString, std::vector<nfeteste::xsd::Limite>> doLote = lote.minimos(QStringLiteral("envEvento"));
    const QString noDetalhe = QStringLiteral("envEvento/evento/infEvento/detEvento/");

    QStringList desacordos, foraDoSchema, naoEscritos;
    for (const auto &tipo : kTiposComDetalhe) {
        const QString codigo = QLatin1StringView(tipo.codigo);
        SCOPED_TRACE(tipo.codigo);
        const nfeteste::xsd::Schema detalhe({QString::fromUtf8(tipo.arquivo)});
        const std::map<QString, std::vector<nfeteste::xsd::Limite>> doDetalhe =
            detalhe.minimos(QStringLiteral("detEvento"));
        std::set<nfeteste::xsd::Campo> declarados;
        for (int rodada = 0; rodada < 4; ++rodada) {
            TRetEventoNFe lido;
            lido.TextoXml = eventoCom(codigo, detalhe.exemplo(QStringLiteral("detEvento"), rodada));
            ASSERT_TRUE(lido.LerXml()) << lido.MsgErro.toStdString() << "\n" << lido.TextoXml.toStdString();
            nfeteste::xsd::Anotado<TEventoNFe> w;
            w.idLote = 1;
            w.Versao = QStringLiteral("1.00");
            w.Evento.New().InfEvento = lido.InfEvento;
            ASSERT_TRUE(w.GerarXml());
            for (const auto &[caminho, d] : w.campos())
                declarados.insert({caminho.startsWith(noDetalhe)
                                       ? QStringLiteral("detEvento/") + caminho.mid(noDetalhe.size())
                                       : caminho,
                                   d.tipo, d.minimo, d.ocorrencias});
        }
        QSet<QString> escritos;
        for (const nfeteste::xsd::Campo &c : declarados)
            escritos.insert(c.caminho);
        for (const auto &[caminho, l] : doDetalhe)
            if (!escritos.contains(caminho))
                naoEscritos.append(codigo + QLatin1Char(' ') + caminho);
        for (const nfeteste::xsd::Campo &c : declarados) {
            // Texts the writer takes from its own tables (the descriptions,
            // the batch's version) or checks word for word (the conditions
            // of use) are not the caller's to keep within a length.
            const QString tag = c.caminho.mid(c.caminho.lastIndexOf(u'/') + 1);
            if (tag == u"descEvento" || tag == u"verEvento" || tag == u"xCondUso")
                continue;
            const auto &doSchema = c.caminho.startsWith(QStringLiteral("detEvento/")) ? doDetalhe : doLote;
            const auto it = doSchema.find(c.caminho);
            if (it == doSchema.end()) {
                foraDoSchema.append(codigo + QLatin1Char(' ') + c.caminho);
                continue;
            }
            if (const QString motivo = nfeteste::xsd::desacordo(c, it->second); !motivo.isEmpty())
                desacordos.append(codigo + QLatin1Char(' ') + nfeteste::xsd::linhaDeDesacordo(c, it->second, motivo));
        }
    }
    EXPECT_EQ(desacordos, QStringList()) << desacordos.join(u'\n').toStdString();
    EXPECT_EQ(foraDoSchema, QStringList()) << foraDoSchema.join(u'\n').toStdString();
    EXPECT_EQ(naoEscritos, QStringList()) << naoEscritos.join(u'\n').toStdString();
}

} // namespace
