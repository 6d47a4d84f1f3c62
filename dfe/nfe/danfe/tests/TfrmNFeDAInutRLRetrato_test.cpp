// The number-voiding report: the voided range and its result, the issuer
// only with a note, the footer's system and user, and the PDF metadata
// taken from the note when one is given.
#include "dfe/nfe/danfe/TfrmNFeDAInutRLRetrato.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "dfe/nfe/messages/TinutNFe.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture holding the DANFE settings, the voiding reply and a filled note whose number, 1234,
// feeds the PDF title check.
struct Inutilizacao {
    TRURoNFeDANFeRL danfe;
    TinutNFe inut;
    TNFe nota;

    Inutilizacao()
    {
        danfeteste::preencherNota(nota, 1, 1234);
        TRetInutNFe &r = inut.RetInutNFe;
        r.tpAmb = taHomologacao;
        r.cUF = 35;
        r.ano = 26;
        r.modelo = 55;
        r.serie = 1;
        // A one-number range, so the report shows "1500 a 1500".
        r.nNFIni = 1500;
        r.nNFFin = 1500;
        r.cStat = 102;
        r.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
        // The "|" becomes a line break in the justification field.
        r.xJust = QStringLiteral("Falha no sistema|numero pulado");
        r.nProt = QStringLiteral("135260000099999");
        r.dhRecbto = QDateTime(QDate(2026, 3, 10), QTime(9, 8, 7));
    }

    // Rebuilt by each textos call, so campo reads the form from the most recent call.
    std::unique_ptr<TfrmNFeDAInutRLRetrato> forma;
    // Prepares a new form with or without the note, lays out every page and joins the pages' texts
    // line by line.
    QString textos(bool comNota)
    {
        forma = std::make_unique<TfrmNFeDAInutRLRetrato>();
        forma->fpDANFe = &danfe;
        forma->fpInutNFe = &inut;
        forma->fpNFe = comNota ? &nota : nullptr;
        forma->Preparar();
        QStringList t;
        for (const kv::PaginaRel &p : kv::Prepara(forma->RLNFeInut))
            t << p.Textos();
        return t.join(QLatin1Char('\n'));
    }
    // Searches the issuer, voiding and footer bands by element name. The sentinel tells a missing
    // element apart from an empty text.
    QString campo(const char *nome) const
    {
        for (kv::BandaRel *b : {forma->rlb_02_Emitente, forma->rlb_03_Inutilizacao, forma->rlb_07_Rodape})
            for (const kv::ElementoRel &e : b->elementos)
                if (e.nome == QLatin1String(nome))
                    return e.texto;
        return QStringLiteral("<sem campo>");
    }
};

} // namespace

TEST(NFeDAInutRLRetrato, RangeResultAndIssuer)
{
    Inutilizacao i;
    // The first build has no note, so the issuer's values are empty while the captions remain.
    const QString semNota = i.textos(false);
    EXPECT_EQ(i.campo("rllNumeracao"), QStringLiteral("1500 a 1500"));
    EXPECT_EQ(i.campo("rllTipoAmbiente"), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(i.campo("rllStatus"), QStringLiteral("102 - Inutilizacao de numero homologado"));
    EXPECT_EQ(i.campo("rllProtocolo"), QStringLiteral("135260000099999 10/03/2026 09:08:07"));
    EXPECT_EQ(i.campo("rlmJustificativa"), QStringLiteral("Falha no sistema\nnumero pulado"));
    // Without a note the issuer's captions print with empty values.
    EXPECT_TRUE(semNota.contains(QStringLiteral("NOME / RAZÃO SOCIAL")));
    EXPECT_TRUE(i.campo("rllRazaoEmitente").isEmpty());

    // Production changes the environment label, and with the note the issuer's name and formatted
    // CNPJ are filled.
    i.inut.RetInutNFe.tpAmb = taProducao;
    i.textos(true);
    EXPECT_EQ(i.campo("rllTipoAmbiente"), QStringLiteral("PRODUÇÃO"));
    EXPECT_EQ(i.campo("rllRazaoEmitente"), i.nota.emit_.xNome);
    EXPECT_EQ(i.campo("rllCNPJEmitente"), FormatarCNPJouCPF(i.nota.emit_.CNPJCPF));
}

TEST(NFeDAInutRLRetrato, FooterSystemAndUser)
{
    struct Caso {
        const char *sistema, *usuario, *esperado;
    };
    // System and user are trimmed and joined by " - " when both are set; when both are empty, the
    // footer falls back to a default line.
    const Caso casos[] = {
        {"Kelvora", "", "Kelvora"},
        {" Kelvora ", "ana", "Kelvora - ana"},
        {"", "ana", "ana"},
        {"", "", "Kelvora - gestão para distribuidores"},
    };
    for (const Caso &c : casos) {
        // A fresh fixture for each case keeps one case's system and user out of the next.
        Inutilizacao i;
        i.danfe.Sistema = QString::fromUtf8(c.sistema);
        i.danfe.Usuario = QString::fromUtf8(c.usuario);
        i.textos(false);
        EXPECT_EQ(i.campo("rllblSistema"), QString::fromUtf8(c.esperado)) << c.sistema << "/" << c.usuario;
        EXPECT_TRUE(i.campo("rllDataHoraImpressao").startsWith(QStringLiteral("DATA E HORA DA IMPRESSÃO: ")));
    }
}

TEST(NFeDAInutRLRetrato, PdfTitleNamesTheNoteWhenGiven)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    Inutilizacao i;
    const QString comNota = dir.filePath(QStringLiteral("com-procInutNFe.pdf"));
    // Written to a file with the note, the PDF's title names the note's formatted number.
    TfrmNFeDAInutRL::GerarPDFArquivo(&TfrmNFeDAInutRLRetrato::Criar, i.danfe, i.inut, &i.nota, comNota);
    const QString info = danfeteste::executa(QStringLiteral("pdfinfo"), {comNota});
    EXPECT_TRUE(info.contains(QStringLiteral("Inutilização - Nota fiscal nº 000.001.234"))) << info.toStdString();
    const QString texto = danfeteste::textoPDF(comNota);
    EXPECT_TRUE(texto.contains(QStringLiteral("1500 a 1500")));
    EXPECT_TRUE(texto.contains(i.nota.emit_.xNome));

    // The stream form writes into memory, and its bytes are then saved so pdfinfo and text
    // extraction can read them.
    QBuffer fluxo;
    fluxo.open(QIODevice::WriteOnly);
    TfrmNFeDAInutRL::GerarPDFFluxo(&TfrmNFeDAInutRLRetrato::Criar, i.danfe, i.inut, nullptr, fluxo);
    const QString semNota = danfeteste::salvaJob(fluxo.data(), dir.path(), QStringLiteral("sem.pdf"));
    // Without a note the metadata names no note, yet the report heading still prints.
    EXPECT_FALSE(danfeteste::executa(QStringLiteral("pdfinfo"), {semNota}).contains(QStringLiteral("Nota fiscal")));
    EXPECT_TRUE(danfeteste::textoPDF(semNota).contains(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E")));
}
