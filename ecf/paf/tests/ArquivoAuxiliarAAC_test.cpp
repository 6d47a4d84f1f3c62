// The enciphered auxiliary file: written and read back through both
// ciphers, its integrity line, the grand-total checks and updates, and the
// component's questions at the start of documents.
#include "core/PastaPrograma.h"
#include "ecf/paf/TRURoAAC.h"
#include "ecf/paf/tests/ApoioRFD.h"
#include "platform/util/Codificacao.h"

#include <QFileInfo>

namespace {

using kv::test::dec;
using kv::test::gravarArquivoPaf;
using kv::test::lerArquivoPaf;

// Each test writes paf.aac in its own temporary folder. The fixture's aac and any further instance
// are set up by prepara with the same name, key and clock.
class ArquivoAuxiliarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        nome = pasta.path() + QStringLiteral("/paf.aac");
        prepara(aac);
    }
    void prepara(TRURoAAC &a)
    {
        a.SetNomeArquivoAux(nome);
        a.OnGetChave = [](QString &chave) { chave = QStringLiteral("chave-da-loja"); };
        // A fixed clock, so entries updated during a test carry 20261214093000.
        a.Agora = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)); };
    }
    // Values go in with punctuation, spaces and lower case. The read-back checks expect them
    // normalised, as CNPJ 11222333000181, IM 12345 and version 2.0.1.
    void preenche(TRURoAAC &a)
    {
        TRURoECFIdentificacaoPAF &id = a.IdentPAF();
        id.Empresa.RazaoSocial = QStringLiteral("KELVORA SISTEMAS LTDA");
        id.Empresa.SetCNPJ(QStringLiteral("11.222.333/0001-81"));
        id.Empresa.SetIE(QStringLiteral("ISENTO"));
        id.Empresa.SetIM(QStringLiteral("12.345"));
        id.Empresa.Cidade = QStringLiteral("São Paulo");
        id.NumeroLaudo = QStringLiteral("LAU0012026");
        id.DataLaudo = QDate(2026, 3, 1);
        id.Paf.Nome = QStringLiteral("KELVORA PDV");
        id.Paf.SetVersao(QStringLiteral(" 2.0.1 "));
        id.Paf.PrincipalExe.SetNome(QStringLiteral("kelvora"));
        id.Paf.PrincipalExe.SetMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
        id.Paf.TipoFuncionamento = tpfEmRede;
        id.Paf.IntegracaoPAFECF = tpiNaoIntegra;
        id.Paf.SetConfiguracao(QStringLiteral("RealizaPreVenda"), true);
        id.Paf.SetConfiguracao(QStringLiteral("TrocoEmCartao"), true);
        id.ArquivoLista.SetMD5(QStringLiteral("ffeeddccbbaa99887766554433221100"));
        id.ECFsAutorizados.clear();
        // Three listed printers, each with CRO 3 and CNI 2 and its own grand total.
        for (const auto &[serie, gt] : {std::pair{"BE0123456789", "1500.25"}, std::pair{"EP0000001", "10"},
                                        std::pair{"DR99", "0"}}) {
            TRURoAACECF e;
            e.NumSerie = QString::fromLatin1(serie);
            e.CRO = 3;
            e.SetValorGT(dec(gt));
            e.DtHrAtualizado = QDateTime(QDate(2026, 12, 1), QTime(18, 0, 0));
            e.CNI = 2;
            id.ECFsAutorizados.push_back(e);
        }
        a.Params = QStringList{QStringLiteral("Loja=1"), QStringLiteral("Caixa=3")};
    }
    // Returns the message of a thrown ERURoAAC, or an empty string when the call returns; any
    // other exception passes through.
    static QString erro(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const ERURoAAC &e) {
            return e.message();
        }
        return QString();
    }
    // Each printer entry in its text form, so two lists compare entry by entry in order.
    QStringList series(TRURoAAC &a)
    {
        QStringList s;
        for (const TRURoAACECF &e : a.IdentPAF().ECFsAutorizados)
            s << e.AsString();
        return s;
    }

    QTemporaryDir pasta;
    QString nome;
    TRURoAAC aac;
};

TEST_F(ArquivoAuxiliarTest, WrittenAndReadBackThroughEitherCipher)
{
    struct Caso {
        const char *nome;
        bool eventos;
    };
    for (const Caso &c : {Caso{"interna", false}, Caso{"eventos", true}}) {
        // The event cipher is Base64 over UTF-8, and the reader gets the matching decoder. Without
        // the events, the internal cipher is used.
        const auto cifra = [](TRURoAAC &a) {
            a.OnCrypt = [](const QString &t, QString &r) { r = QString::fromLatin1(t.toUtf8().toBase64()); };
            a.OnDeCrypt = [](const QString &t, QString &r) { r = QString::fromUtf8(QByteArray::fromBase64(t.toLatin1())); };
        };
        TRURoAAC escrito;
        prepara(escrito);
        if (c.eventos)
            cifra(escrito);
        preenche(escrito);
        escrito.GravarArqRegistro();
        const QByteArray bytes = lerArquivoPaf(nome);
        // Either cipher must leave no plain text in the file.
        EXPECT_FALSE(bytes.contains("KELVORA")) << c.nome;

        TRURoAAC lido;
        prepara(lido);
        if (c.eventos)
            cifra(lido);
        lido.AbrirArquivo();
        const TRURoECFIdentificacaoPAF &id = lido.IdentPAF();
        EXPECT_EQ(id.Empresa.RazaoSocial, QStringLiteral("KELVORA SISTEMAS LTDA")) << c.nome;
        EXPECT_EQ(id.Empresa.CNPJ(), QStringLiteral("11222333000181"));
        EXPECT_EQ(id.Empresa.IE(), QStringLiteral("ISENTO"));
        EXPECT_EQ(id.Empresa.IM(), QStringLiteral("12345"));
        EXPECT_EQ(id.Empresa.Cidade, QStringLiteral("São Paulo"));
        EXPECT_EQ(id.DataLaudo, QDate(2026, 3, 1));
        EXPECT_EQ(id.Paf.Versao(), QStringLiteral("2.0.1"));
        // The MD5 comes back upper-case although it was written lower-case.
        EXPECT_EQ(id.Paf.PrincipalExe.MD5(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        EXPECT_EQ(id.Paf.TipoFuncionamento, tpfEmRede);
        EXPECT_EQ(id.Paf.IntegracaoPAFECF, tpiNaoIntegra);
        EXPECT_TRUE(id.Paf.Configuracao(QStringLiteral("RealizaPreVenda")));
        EXPECT_TRUE(id.Paf.Configuracao(QStringLiteral("TrocoEmCartao")));
        // Never set in preenche, so it reads back false.
        EXPECT_FALSE(id.Paf.RecompoeGT());
        EXPECT_EQ(id.ArquivoLista.MD5(), QStringLiteral("FFEEDDCCBBAA99887766554433221100"));
        EXPECT_EQ(series(lido), series(escrito));
        // Entry text: serial, CRO, grand total with a comma decimal, update time as
        // yyyymmddhhnnss, and CNI, joined by "|".
        EXPECT_EQ(series(lido).first(), QStringLiteral("BE0123456789|3|1500,25|20261201180000|2"));
        EXPECT_EQ(lido.Params, escrito.Params);
        EXPECT_EQ(lido.DtHrArquivo(), QFileInfo(nome).lastModified());
    }
    // The plain text ends with the integrity line over what comes before.
    const QString plano = aac.TextoPlano();
    const qsizetype p = plano.lastIndexOf(QStringLiteral("CRC:"));
    // The value after "CRC:" is the decimal CRC-16/ARC of the UTF-8 bytes before the marker;
    // lastIndexOf finds the final marker.
    EXPECT_EQ(plano.mid(p).trimmed(), QStringLiteral("CRC:") + QString::number(kv::crc16Arc(plano.left(p).toUtf8())));
    EXPECT_TRUE(plano.endsWith(QStringLiteral("\r\n")));
}

TEST_F(ArquivoAuxiliarTest, TamperedCorruptOrOversizedFilesAreRefusedWithTheirMessage)
{
    preenche(aac);
    aac.GravarArqRegistro();
    const QByteArray chave = "chave-da-loja";
    // With the key, the same call turns the file back into plain text here and enciphers each
    // altered text below.
    const QString plano = QString::fromUtf8(TRURoAAC::CifraInterna(lerArquivoPaf(nome), chave));
    const QString invalido = QStringLiteral("Arquivo: ") + nome + QStringLiteral(" inválido");

    struct Caso {
        const char *nome;
        QByteArray conteudo;
    };
    QString crcMudado = plano;
    // The stored CRC plus one, wrapped to 16 bits so that 65535 becomes 0. The line stays well
    // formed but carries the wrong value.
    const qsizetype p = crcMudado.lastIndexOf(QStringLiteral("CRC:"));
    crcMudado.replace(p, crcMudado.size() - p, QStringLiteral("CRC:") +
                                                   QString::number((plano.mid(p + 4).trimmed().toInt() + 1) % 65536) +
                                                   QStringLiteral("\r\n"));
    QString gtMudado = plano;
    // Only the first printer's total changes, so the old CRC no longer matches the new text.
    gtMudado.replace(QStringLiteral("|1500,25|"), QStringLiteral("|9500,25|"));
    QString semCRC = plano.left(p);
    const Caso casos[] = {
        {"CRC alterado", TRURoAAC::CifraInterna(crcMudado.toUtf8(), chave)},
        {"total alterado", TRURoAAC::CifraInterna(gtMudado.toUtf8(), chave)},
        {"sem linha CRC", TRURoAAC::CifraInterna(semCRC.toUtf8(), chave)},
        {"bytes quaisquer", QByteArray("\x01\xff\x00garbage\x7f", 11)},
        {"vazio", QByteArray()},
        {"grande demais", QByteArray(TRURoAAC::kTamanhoMaximo + 1, 'A')},
    };
    for (const Caso &c : casos) {
        gravarArquivoPaf(nome, c.conteudo);
        TRURoAAC lido;
        prepara(lido);
        EXPECT_EQ(erro([&] { lido.AbrirArquivo(); }), invalido) << c.nome;
        // A refused file leaves no file time.
        EXPECT_FALSE(lido.DtHrArquivo().isValid());
        // A lookup tries again and fails the same way.
        EXPECT_EQ(erro([&] { lido.AchaECF(QStringLiteral("BE0123456789")); }), invalido) << c.nome;
    }
}

TEST_F(ArquivoAuxiliarTest, RefusalsOfNameKeyEventsAndIdentification)
{
    TRURoAAC semNome;
    EXPECT_EQ(erro([&] { semNome.AbrirArquivo(); }), QStringLiteral("Nome do Arquivo não Informado em: RURoAAC.NomeArquivoAux"));
    EXPECT_EQ(erro([&] { aac.AbrirArquivo(); }),
              QStringLiteral("Arquivo Auxiliar Criptografado\r\n\"") + nome + QStringLiteral("\"\r\nnão encontrado"));
    // The checks run in this order: maker's name and CNPJ, then application name and version, then
    // the key, then the cipher event's answer. None of these failures writes the file.
    EXPECT_EQ(erro([&] { aac.GravarArqRegistro(); }), QStringLiteral("SH_RazaoSocial e/ou SH_CNPJ não informados"));
    preenche(aac);
    aac.IdentPAF().Paf.Nome.clear();
    EXPECT_EQ(erro([&] { aac.GravarArqRegistro(); }), QStringLiteral("PAF_Nome e/ou PAF_Versao não informados"));
    aac.IdentPAF().Paf.Nome = QStringLiteral("PDV");
    aac.OnGetChave = [](QString &chave) { chave.clear(); };
    EXPECT_EQ(erro([&] { aac.GravarArqRegistro(); }),
              QStringLiteral("Chave não informada ou Evento RURoAAC.OnGetChave não programado"));
    aac.OnCrypt = [](const QString &, QString &r) { r.clear(); };
    EXPECT_EQ(erro([&] { aac.GravarArqRegistro(); }), QStringLiteral("Evento RURoACC.OnCrypt não informou a resposta"));
    EXPECT_FALSE(QFileInfo::exists(nome));

    // Without the maker's section: accepted when it is not asked for.
    aac.OnCrypt = nullptr;
    aac.OnGetChave = [](QString &chave) { chave = QStringLiteral("k"); };
    aac.GravarDadosSH = false;
    aac.GravarArqRegistro();
    EXPECT_FALSE(aac.TextoPlano().contains(QStringLiteral("[SH]")));
    TRURoAAC lido;
    prepara(lido);
    lido.OnGetChave = aac.OnGetChave;
    lido.GravarDadosSH = false;
    // A reader that does not ask for the maker's section accepts the file; one that asks for it
    // refuses the file as invalid.
    EXPECT_NO_THROW(lido.AbrirArquivo());
    lido.GravarDadosSH = true;
    EXPECT_EQ(erro([&] { lido.AbrirArquivo(); }), QStringLiteral("Arquivo: ") + nome + QStringLiteral(" inválido"));
    // Once OnDeCrypt is set the reader uses it, and an empty answer is refused.
    lido.OnDeCrypt = [](const QString &, QString &r) { r.clear(); };
    EXPECT_EQ(erro([&] { lido.AbrirArquivo(); }), QStringLiteral("Evento RURoACC.OnDeCrypt não informou a resposta"));

    // A name without a folder lies in the program's folder; an entry of
    // fewer than four parts stays as an empty entry.
    kv::DefinePastaPrograma(pasta.path());
    TRURoAAC local;
    // A bare file name resolves against the program folder set just above.
    local.SetNomeArquivoAux(QStringLiteral("aux.aac"));
    EXPECT_EQ(local.NomeCompleto(), kv::PastaPrograma() + QStringLiteral("aux.aac"));
    // The program folder is reset so later tests do not inherit it.
    kv::DefinePastaPrograma(QString());
    TRURoAACECF curto;
    // Three parts are fewer than four, so every field keeps its default, giving "|0|0||0".
    curto.SetAsString(QStringLiteral("XX|1|2"));
    EXPECT_EQ(curto.NumSerie, QString());
    EXPECT_EQ(curto.AsString(), QStringLiteral("|0|0||0"));
}

TEST_F(ArquivoAuxiliarTest, GrandTotalChecksAndUpdates)
{
    preenche(aac);
    aac.GravarArqRegistro();

    struct Caso {
        const char *serie;
        const char *gt;
        int resultado;
        const char *gtDepois;
    };
    // The cases are: the exact total; a serial padded with spaces and a total that differs only
    // past the second decimal; one cent above and one cent below; and an unlisted serial.
    const Caso casos[] = {
        {"BE0123456789", "1500.25", 0, "1500.25"},
        {" BE0123456789 ", "1500.254", 0, "1500.254"},
        {"BE0123456789", "1500.26", -2, "1500.25"},
        {"BE0123456789", "1500.24", -2, "1500.25"},
        {"XX000", "5", -1, "5"},
    };
    for (const Caso &c : casos) {
        kv::Decimal gt = dec(c.gt);
        EXPECT_EQ(aac.VerificarGTECF(QString::fromLatin1(c.serie), gt), c.resultado) << c.serie << ' ' << c.gt;
        EXPECT_EQ(gt, dec(c.gtDepois)) << c.serie << ' ' << c.gt;
    }
    EXPECT_EQ(aac.AchaIndiceECF(QStringLiteral("EP0000001")), 1);
    // AchaIndiceECF does not trim, so the padded serial is not found, unlike in VerificarGTECF.
    EXPECT_EQ(aac.AchaIndiceECF(QStringLiteral(" EP0000001")), -1);

    // Recomposition of an unlisted printer: CRO 0 leaves it out, CRO 1 lists
    // it at once and writes the file.
    aac.IdentPAF().Paf.SetConfiguracao(QStringLiteral("RecompoeNumSerie"), true);
    int croDevolvido = 0;
    // The application's answer decides: CRO 0 leaves the printer unlisted (-1), and CRO 1 adds it
    // with CNI 7.
    aac.VerificarRecomporNumSerie = [&](const QString &, const kv::Decimal &, int &cro, int &cni) {
        cro = croDevolvido;
        cni = 7;
    };
    kv::Decimal gt = dec("77.7");
    EXPECT_EQ(aac.VerificarGTECF(QStringLiteral("NOVO01"), gt), -1);
    croDevolvido = 1;
    EXPECT_EQ(aac.VerificarGTECF(QStringLiteral("NOVO01"), gt), 0);
    TRURoAAC lido;
    prepara(lido);
    // A fresh reader opens the file on lookup and finds the new entry stamped with the fixed
    // clock's time.
    EXPECT_EQ(lido.AchaECF(QStringLiteral("NOVO01"))->AsString(), QStringLiteral("NOVO01|1|77,7|20261214093000|7"));

    // A grand total recomposed by the application is written and accepted.
    aac.IdentPAF().Paf.SetConfiguracao(QStringLiteral("RecompoeGT"), true);
    // The application supplies 1600 as the recomposed total, so a printer total of 1600 is
    // accepted and stored.
    aac.VerificarRecomporValorGT = [](const QString &, kv::Decimal &v) { v = dec("1600"); };
    gt = dec("1600");
    EXPECT_EQ(aac.VerificarGTECF(QStringLiteral("BE0123456789"), gt), 0);
    EXPECT_EQ(aac.AchaECF(QStringLiteral("BE0123456789"))->ValorGT(), dec("1600"));

    // An unlisted serial is refused with this message.
    EXPECT_EQ(erro([&] { aac.AtualizarGTECF(QStringLiteral("ZZ"), dec("1")); }),
              QStringLiteral("Erro ao atualivar Valor do G.T.\r\n ECF: ZZ não encontrado"));
}

TEST_F(ArquivoAuxiliarTest, UpdatingOnePrinterKeepsTheOthersUnlessAskedNotTo)
{
    // Both settings of GravarTodosECFs are tried; preenche restores the three printers at the
    // start of each pass.
    for (const bool todos : {true, false}) {
        preenche(aac);
        aac.GravarTodosECFs = todos;
        aac.GravarArqRegistro();
        const QByteArray antes = lerArquivoPaf(nome);
        // 10.001 rounds to the stored 10, so the file is left byte for byte as it was.
        aac.AtualizarGTECF(QStringLiteral("EP0000001"), dec("10.001"));
        EXPECT_EQ(lerArquivoPaf(nome), antes) << "the same total rounded writes nothing";
        aac.AtualizarGTECF(QStringLiteral("EP0000001"), dec("25.5"));
        TRURoAAC lido;
        prepara(lido);
        lido.AbrirArquivo();
        const QString atualizado = QStringLiteral("EP0000001|3|25,5|20261214093000|2");
        // With every printer kept, all three entries remain; otherwise the file lists only the
        // updated one.
        if (todos)
            EXPECT_EQ(series(lido).size(), 3);
        else
            EXPECT_EQ(series(lido), QStringList{atualizado});
        EXPECT_TRUE(series(lido).contains(atualizado));
        // The earlier file is kept beside it.
        EXPECT_EQ(lerArquivoPaf(pasta.path() + QStringLiteral("/paf.bak")), antes);
    }
}

// The component is linked to an auxiliary file listing one printer. That printer's serial, CRO 2
// and grand total 1000 agree with the test printer's defaults.
class AACComponenteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::test::RegistraDriversTeste();
        kv::RegistraDriverECF(kv::test::kModeloRFD,
                              [](TRURoComponent *dono) { return std::make_unique<kv::test::DriverRFD>(dono); });
        kv::test::DriverRFD::impressora = &impressora;
        aac.SetNomeArquivoAux(pasta.path() + QStringLiteral("/paf.aac"));
        aac.OnGetChave = [](QString &chave) { chave = QStringLiteral("k"); };
        aac.IdentPAF().Empresa.RazaoSocial = QStringLiteral("SH");
        aac.IdentPAF().Empresa.SetCNPJ(QStringLiteral("11222333000181"));
        aac.IdentPAF().Paf.Nome = QStringLiteral("PDV");
        aac.IdentPAF().Paf.SetVersao(QStringLiteral("1"));
        TRURoAACECF e;
        e.NumSerie = QStringLiteral("BE0123456789012345");
        e.CRO = 2;
        e.SetValorGT(dec("1000"));
        aac.IdentPAF().ECFsAutorizados.push_back(e);
        aac.GravarArqRegistro();
        ecf.SetModelo(kv::test::kModeloRFD);
        ecf.SetAAC(&aac);
        ecf.SetPorta(QStringLiteral("COM1"));
        ecf.Ativar();
    }
    void TearDown() override
    {
        ecf.Desativar();
        kv::test::DriverRFD::impressora = nullptr;
        kv::RegistraDriverECF(kv::test::kModeloRFD, nullptr);
    }

    QTemporaryDir pasta;
    kv::test::ImpressoraRFD impressora;
    TRURoAAC aac;
    TRURoECF ecf;
};

TEST_F(AACComponenteTest, DocumentsStartOnlyOnAListedPrinterWithItsGrandTotal)
{
    // Unlinking the file while the component is active throws.
    EXPECT_THROW(ecf.SetAAC(nullptr), ERURoECFErro);
    ecf.AbreCupom();
    // The printer's total is set to 1000 + 12.5 for the sale. After the sale the file already
    // holds 1012.5, as a fresh reader sees.
    impressora.grandeTotal = dec("1012.5");
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("18"), dec("1"), dec("12.5"));
    TRURoAAC lido;
    lido.SetNomeArquivoAux(aac.NomeArquivoAux());
    lido.OnGetChave = aac.OnGetChave;
    EXPECT_EQ(lido.AchaECF(QStringLiteral("BE0123456789012345"))->ValorGT(), dec("1012.5"));

    // One cent off the stored 1012.5 refuses the next document.
    impressora.grandeTotal = dec("1012.51");
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf.AbreNaoFiscal(QString(), QString(), QString()); }),
              QStringLiteral("Divergência no Valor do Grande Total."));
    // Checking the serial alone lets the report open despite the divergence.
    ecf.VerificarApenasNumeroSerieNoAAC = true;
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf.AbreRelatorioGerencial(1); }), QStringLiteral("<nenhum erro>"));

    // The only entry is renamed and the file rewritten while the component is inactive. After
    // activation the printer's own serial is not found, so a coupon is refused.
    ecf.Desativar();
    TRURoAACECF &e = aac.IdentPAF().ECFsAutorizados.front();
    e.NumSerie = QStringLiteral("OUTRO");
    aac.GravarArqRegistro();
    ecf.Ativar();
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf.AbreCupom(); }),
              QStringLiteral("ECF de Número de série BE0123456789012345 não encontrado no Arquivo Auxiliar Criptografado."));
}

} // namespace
