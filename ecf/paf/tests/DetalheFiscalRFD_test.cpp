// The fiscal-detail writer: folder and file names, the check of its
// settings, the work lines with their hash and implied decimals, and whole
// days driven through the component on a test printer, against a golden
// day file signed with the built-in key.
#include "ecf/paf/tests/ApoioRFD.h"

#include "platform/util/ArquivoIni.h"

#include <QFileInfo>

#include <array>

namespace {

using kv::test::dec;
using kv::test::lerArquivoPaf;
using kv::test::gravarArquivoPaf;

// CRC-16/ARC by a lookup table, kept apart from the program's bitwise loop.
quint16 crcArcPorTabela(const QByteArray &dados)
{
    static const std::array<quint16, 256> tabela = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            t[size_t(i)] = c;
        }
        return t;
    }();
    quint16 crc = 0;
    for (const char ch : dados)
        crc = quint16((crc >> 8) ^ tabela[(crc ^ quint8(ch)) & 0xFF]);
    return crc;
}

TEST(NomesRFD, PrinterFolderAndDayFileName)
{
    struct CasoPasta {
        const char *serie;
        const char *pasta;
    };
    const CasoPasta pastas[] = {
        {"12345678", "12345678"},
        {"ABC12", "ABC12"},
        {"BE0123456789", "E0123456.789"},
        {"123456789", "12345678.9"},
    };
    for (const CasoPasta &c : pastas)
        EXPECT_EQ(TRURoRFD::PastaDoECF(QString::fromLatin1(c.serie)), QString::fromLatin1(c.pasta)) << c.serie;

    struct CasoNome {
        const char *rfdid;
        const char *serie;
        QDate dia;
        const char *nome;
    };
    const CasoNome nomes[] = {
        {"BE9", "BE0123456789", QDate(2024, 3, 15), "BE956789.F3O"},
        {"BE", "BE0123456789", QDate(2024, 3, 15), "BE156789.F3O"},
        {"EP1", "123", QDate(2009, 12, 31), "EP100123.VC9"},
        {"EP1", "X4B012345", QDate(2036, 1, 9), "EP112345.91Z"},
    };
    for (const CasoNome &c : nomes)
        EXPECT_EQ(TRURoRFD::NomeArquivoRFD(QString::fromLatin1(c.rfdid), QString::fromLatin1(c.serie), c.dia),
                  QString::fromLatin1(c.nome))
            << c.rfdid << ' ' << c.serie;
}

TEST(NomesRFD, ItemLineImpliedDecimalsAndTheTotalRoundedOrCut)
{
    struct Caso {
        const char *qtd;
        const char *preco;
        bool arredonda;
        const char *campoQtd;  // 7 digits
        const char *campoPreco;  // 8 digits
        const char *total;  // 14 digits
        const char *decimais;  // "A"/"T", dQ, dV
    };
    const Caso casos[] = {
        {"1.5", "2", true, "0000150", "00000200", "00000000000300", "A22"},
        {"0.125", "8", true, "0000125", "00000800", "00000000000100", "A32"},
        {"1.23456", "1", true, "0001235", "00000100", "00000000000123", "A32"},
        {"2.5", "0.99", true, "0000250", "00000099", "00000000000248", "A22"},
        {"2.5", "0.99", false, "0000250", "00000099", "00000000000247", "T22"},
        {"1", "1.999", false, "0000100", "00001999", "00000000000199", "T23"},
    };
    for (const Caso &c : casos) {
        TRURoRFDItemCupom item;
        item.Codigo = QStringLiteral("789");
        item.Descricao = QStringLiteral("ITEM");
        item.Qtd = dec(c.qtd);
        item.ValorUnit = dec(c.preco);
        item.Aliquota = QStringLiteral("01T1800");
        const QString linha = TRURoRFD::LinhaItemE15(101, 51, 2, item, c.arredonda);
        ASSERT_EQ(linha.size(), 221) << c.qtd;
        EXPECT_EQ(linha.left(15), QStringLiteral("000101000051002"));
        EXPECT_EQ(linha.mid(129, 7), QString::fromLatin1(c.campoQtd)) << c.qtd;
        EXPECT_EQ(linha.mid(136, 3), QStringLiteral("UN "));
        EXPECT_EQ(linha.mid(139, 8), QString::fromLatin1(c.campoPreco)) << c.preco;
        EXPECT_EQ(linha.mid(163, 14), QString::fromLatin1(c.total)) << c.qtd << " x " << c.preco;
        EXPECT_EQ(linha.mid(177, 7), QStringLiteral("01T1800"));
        EXPECT_EQ(linha.right(3), QString::fromLatin1(c.decimais));
    }
}

class DetalheFiscalRFDTest : public kv::test::RFDFixture
{
protected:
    QString erroVerifica()
    {
        try {
            rfd->VerificaParametros();
        } catch (const ERURoException &e) {
            return e.message();
        }
        return QString();
    }
    // A day of coupons, a cancellation, documents and the Z.
    void primeiraMetade()
    {
        ecf->AbreCupom(QStringLiteral("123.456.789-09"), QStringLiteral("Fulano de Tal"), QString());
        ecf->VendeItem(QStringLiteral("7891"), QStringLiteral("ARROZ 5KG"), QStringLiteral("18"), dec("2"), dec("12.5"));
        ecf->VendeItem(QStringLiteral("7892"), QStringLiteral("FEIJAO"), QStringLiteral("FF"), dec("1.5"), dec("7.99"),
                       dec("10"), QStringLiteral("KG"));
        driver().subtotal = dec("35.48");
        ecf->SubtotalizaCupom(dec("-1"));
        ecf->EfetuaPagamento(QStringLiteral("01"), dec("20"));
        ecf->EfetuaPagamento(QStringLiteral("02"), dec("14.48"));
        ecf->FechaCupom();
        ecf->AbreCupom();
        ecf->VendeItem(QStringLiteral("7893"), QStringLiteral("OLEO"), QStringLiteral("07"), dec("1"), dec("12.5"));
    }
    void segundaMetade()
    {
        ecf->CancelaCupom();
        ecf->LeituraX();
        ecf->AbreRelatorioGerencial(1);
        ecf->AbreNaoFiscal(QString(), QString(), QString());
        ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("01"), dec("5"), QString(), false);
        ecf->ReducaoZ();
    }
};

TEST_F(DetalheFiscalRFDTest, ActivationWritesItsFilesAndTheChecksComplainInOrder)
{
    EXPECT_TRUE(rfd->Ativo);
    EXPECT_EQ(rfd->DirECF, QDir(pasta.path() + QStringLiteral("/RFD")).filePath(QStringLiteral("56789012.345")));
    EXPECT_EQ(rfd->CROAtual, 2);
    EXPECT_EQ(rfd->RFDID, QStringLiteral("BE9"));
    EXPECT_EQ(rfd->CONT_CNPJ, QStringLiteral("01234567000122"));
    EXPECT_EQ(rfd->DescricaoRFDID(QStringLiteral("BEJ")), QStringLiteral("BEMATECH | MP-4000 TH FI"));
    EXPECT_EQ(rfd->DescricaoRFDID(QStringLiteral("PE")), QStringLiteral("PERTO"));
    EXPECT_EQ(rfd->DescricaoRFDID(QStringLiteral("B")), QString());
    const QString rfdid = QString::fromLatin1(lerArquivoPaf(rfd->ArqRFDID()));
    EXPECT_TRUE(rfdid.startsWith(QStringLiteral("[Marcas]\r\nAO=AOKI\r\nAS=ASTICK\r\n")));
    EXPECT_TRUE(rfdid.endsWith(QStringLiteral("ZP1=ZPM/1EF\r\nZP2=ZPM/2EFC\r\n")));
    EXPECT_EQ(rfdid.count(QStringLiteral("\r\n")), 40 + 183 + 2);
    EXPECT_EQ(erroVerifica(), QString());

    // Links and folder are fixed while active; only a fiscal-printer
    // component can be linked.
    TRURoEAD outro;
    EXPECT_EQ(kv::test::mensagemDe([&] { rfd->SetECF(&outro); }), QStringLiteral("RURoRFD.ECF deve ser do tipo TRURoECF"));
    EXPECT_EQ(rfd->ECF(), ecf.get());
    EXPECT_EQ(kv::test::mensagemDe([&] { rfd->SetDirRFD(QStringLiteral("/tmp")); }),
              QStringLiteral("DirRFD não pode ser modificado com o RURoRFD Ativo"));
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->SetRFD(nullptr); }),
              QStringLiteral("Não é possível mudar RURoECF.RFD com o componente ativo"));

    const QString cabecalho = QStringLiteral("Arquivo \"RURoRFD.ini\" não configurado corretamente\r\n") + rfd->ArqINI() +
                              QStringLiteral("\r\n\r\n");
    const QString consulte = QStringLiteral("Consulte o arquivo:\r\n") + rfd->ArqRFDID() + QStringLiteral("\r\n");
    // Everything missing: the three groups, in order.
    rfd->RFDID = QStringLiteral("XX9");
    rfd->CROAtual = 0;
    rfd->CONT_RazaoSocial.clear();
    rfd->CONT_CNPJ.clear();
    rfd->CONT_Endereco.clear();
    rfd->CONT_NumUsuario = 0;
    rfd->CONT_DataHoraCadastro = QDateTime();
    rfd->CONT_CROCadastro = -1;
    EXPECT_EQ(erroVerifica(),
              cabecalho + QStringLiteral("RFDID (XX9) não encontrado.\r\nRFDID (XX9) não especifica o modelo.\r\n") +
                  consulte +
                  QStringLiteral("CRO Atual do ECF, não definido \r\n\r\n"
                                 "Razão Social, CNPJ, Endereço, \r\ndo Contribuinte, não definido(s).\r\n"
                                 "(Obtenha esses dados no Cabeçalho da Leitura X)\r\n\r\n"
                                 "Numero de Usuário, \r\nData/Hora do Cadastro, \r\nCRO no momento do Cadastro, \r\n"
                                 "do Usuário atual do ECF, não definido(s).\r\n"
                                 "(Obtenha esses dados a partir de uma Leitura da Memória Fiscal)"));

    // One fact at a time.
    rfd->CROAtual = 2;
    rfd->CONT_RazaoSocial = QStringLiteral("MERCADO");
    rfd->CONT_CNPJ = QStringLiteral("01234567000122");
    rfd->CONT_Endereco = QStringLiteral("RUA");
    rfd->CONT_NumUsuario = 1;
    rfd->CONT_DataHoraCadastro = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    rfd->CONT_CROCadastro = 0;
    rfd->RFDID = QStringLiteral("BE");
    EXPECT_EQ(erroVerifica(),
              cabecalho + QStringLiteral("RFDID (BE) não especifica o modelo.\r\n") + consulte.trimmed());
    rfd->RFDID = QStringLiteral("BE9");
    rfd->CONT_Endereco.clear();
    EXPECT_EQ(erroVerifica(), cabecalho + QStringLiteral("Endereço, \r\ndo Contribuinte, não definido(s).\r\n"
                                                         "(Obtenha esses dados no Cabeçalho da Leitura X)"));
    rfd->CONT_Endereco = QStringLiteral("RUA");
    rfd->SetSH_VersaoAplicativo(QString());
    EXPECT_TRUE(erroVerifica().startsWith(QStringLiteral("Dados da Software House incompletos.")));

    // The component refuses a document the writer cannot record, before the
    // printer is driven.
    driver().Chamadas.clear();
    EXPECT_THROW(ecf->AbreCupom(), ERURoRFDSH_Invalido);
    EXPECT_FALSE(driver().Chamadas.contains(QStringLiteral("AbreCupom(0)")));
}

TEST_F(DetalheFiscalRFDTest, WorkLinesCarryTheLineHashAndACancellationRewritesTheLastCoupon)
{
    ecf->AbreCupom();
    ecf->VendeItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("18"), dec("3"), dec("0.5"));
    ecf->EfetuaPagamento(QStringLiteral("01"), dec("1.5"));
    ecf->FechaCupom();
    ecf->LeituraX();
    // The coupon went out with the next document.
    const QStringList e14 = QString::fromLatin1(lerArquivoPaf(arquivoLog(QStringLiteral("e14.txt"))))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(e14.size(), 1);
    ASSERT_TRUE(e14[0].contains(QStringLiteral("|$|")));
    const QString corpo = e14[0].section(QStringLiteral("|$|"), 0, 0);
    EXPECT_EQ(corpo.size(), 145);
    EXPECT_EQ(corpo.mid(76, 1), QStringLiteral("N"));
    EXPECT_EQ(crcArcPorTabela("123456789"), 0xBB3D);
    EXPECT_EQ(e14[0].section(QStringLiteral("|$|"), 1),
              QString::number(crcArcPorTabela((corpo + rfd->CONT_CNPJ).toLatin1())).rightJustified(8, u'0'));
    for (const char *arquivo : {"e15.txt", "e16.txt", "e21.txt"}) {
        const QString linha = QString::fromLatin1(lerArquivoPaf(arquivoLog(QString::fromLatin1(arquivo)))).trimmed();
        const QString c = linha.section(QStringLiteral("|$|"), 0, 0);
        EXPECT_EQ(linha.section(QStringLiteral("|$|"), 1),
                  QString::number(crcArcPorTabela((c + rfd->CONT_CNPJ).toLatin1())).rightJustified(8, u'0'))
            << arquivo;
    }

    // Cancelled after a later document: only the last e14 line changes.
    ecf->CancelaCupom();
    const QString depois = QString::fromLatin1(lerArquivoPaf(arquivoLog(QStringLiteral("e14.txt")))).trimmed();
    QString esperado = corpo;
    esperado[76] = u'S';
    EXPECT_EQ(depois, esperado + QStringLiteral("|$|") +
                          QString::number(crcArcPorTabela((esperado + rfd->CONT_CNPJ).toLatin1())).rightJustified(8, u'0'));

    // The key of the event, and an event that gives no hash.
    rfd->OnGetKeyHashLog = [](QString &chave) { chave = QStringLiteral("SEGREDO"); };
    EXPECT_EQ(rfd->CalcHashLinha(QStringLiteral("ABC")),
              QString::number(crcArcPorTabela("ABCSEGREDO")).rightJustified(8, u'0'));
    rfd->OnCalcHashLog = [](const QString &, QString &hash) { hash.clear(); };
    ecf->LeituraX();
    EXPECT_TRUE(QString::fromLatin1(lerArquivoPaf(arquivoLog(QStringLiteral("e16.txt"))))
                    .trimmed()
                    .section(QStringLiteral("\r\n"), -1)
                    .endsWith(QStringLiteral("LX20261214100000")));
    QString semHash = QStringLiteral("qualquer");
    EXPECT_TRUE(rfd->VerificaHashLinha(semHash));
}

TEST_F(DetalheFiscalRFDTest, ADayMatchesItsGoldenFileAndItsSignatureVerifies)
{
    primeiraMetade();
    segundaMetade();
    ASSERT_TRUE(QFileInfo::exists(rfd->ArqRFD)) << rfd->ArqRFD.toStdString();
    EXPECT_TRUE(rfd->ArqRFD.endsWith(QStringLiteral("/202612/BE912345.ECQ")));
    const QByteArray dia = lerArquivoPaf(rfd->ArqRFD);
    EXPECT_EQ(dia, kv::test::arquivoGolden(QStringLiteral("rfd_dia.txt"), dia));

    // The work files are gone, the Z data stay with the printer's counters.
    EXPECT_FALSE(QFileInfo::exists(arquivoLog(QStringLiteral("e14.txt"))));
    EXPECT_FALSE(QFileInfo::exists(arquivoLog(QStringLiteral("rfd.tmp"))));
    kv::ArquivoIni rz(rfd->ArqRZ);
    rz.Carregar();
    EXPECT_EQ(rz.ReadString(QStringLiteral("ECF"), QStringLiteral("NumCRZ"), QString()), QStringLiteral("11"));
    EXPECT_EQ(rz.ReadString(QStringLiteral("ECF"), QStringLiteral("NumCOO"), QString()), QStringLiteral("109"));

    // The totalisers in their order, and the EAD line by the built-in key.
    const QStringList linhas = QString::fromLatin1(dia).split(QStringLiteral("\r\n"));
    QStringList e13;
    for (const QString &l : linhas)
        if (l.startsWith(QStringLiteral("E13")))
            e13 << l.mid(52, 7).trimmed();
    EXPECT_EQ(e13, (QStringList{QStringLiteral("01T1800"), QStringLiteral("02T0700"), QStringLiteral("03S0500"),
                                QStringLiteral("AT"), QStringLiteral("Can-T"), QStringLiteral("DT"), QStringLiteral("F1"),
                                QStringLiteral("I1"), QStringLiteral("N1"), QStringLiteral("OPNF")}));
    const QString chave = pasta.path() + QStringLiteral("/padrao.pem");
    gravarArquivoPaf(chave, TRURoEAD::ChavePadrao().toLatin1());
    kv::test::ChaveTeste publica;
    publica.arquivoPublico = pasta.path() + QStringLiteral("/padrao_pub.pem");
    ASSERT_EQ(kv::test::openssl({QStringLiteral("rsa"), QStringLiteral("-in"), chave, QStringLiteral("-pubout"),
                                 QStringLiteral("-out"), publica.arquivoPublico}),
              0);
    const qsizetype ead = dia.lastIndexOf("\r\nEAD") + 2;
    EXPECT_TRUE(kv::test::opensslVerifica(pasta.path(), publica, dia.left(ead), QString::fromLatin1(dia.mid(ead + 3))));
}

TEST_F(DetalheFiscalRFDTest, StoppingAndRestartingInTheMiddleOfTheDayGivesTheSameFile)
{
    primeiraMetade();
    para();
    inicia();
    // The open coupon came back from its file.
    EXPECT_EQ(rfd->Cupom().Itens.size(), 1u);
    segundaMetade();
    const QByteArray dia = lerArquivoPaf(rfd->ArqRFD);
    EXPECT_EQ(dia, kv::test::arquivoGolden(QStringLiteral("rfd_dia.txt")));
}

TEST_F(DetalheFiscalRFDTest, ADayWithoutZDataAndAHandEditedLine)
{
    ecf->LeituraX();
    ecf->AbreRelatorioGerencial(1);
    // Edited by hand: the hash no longer matches.
    QByteArray e16 = lerArquivoPaf(arquivoLog(QStringLiteral("e16.txt")));
    e16.replace("LX", "RZ");
    gravarArquivoPaf(arquivoLog(QStringLiteral("e16.txt")), e16);
    rfd->GerarArquivoRFD();
    const QStringList linhas = QString::fromLatin1(lerArquivoPaf(rfd->ArqRFD)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 6);
    QStringList registros;
    for (const QString &l : linhas)
        registros << l.left(3);
    EXPECT_EQ(registros, (QStringList{QStringLiteral("E00"), QStringLiteral("E01"), QStringLiteral("E02"),
                                      QStringLiteral("E16"), QStringLiteral("E16"), QStringLiteral("EAD")}));
    const QString modelo = rfd->DescricaoRFDID(QStringLiteral("BE9")).section(u'|', 1).trimmed().leftJustified(20, u' ');
    EXPECT_EQ(linhas[3].mid(24, 20), QString(modelo).replace(u' ', u'?'));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("RZ20261214")));
    EXPECT_EQ(linhas[4].mid(24, 20), modelo);
    EXPECT_EQ(linhas[0].size(), 297);
    EXPECT_EQ(linhas[1].size(), 166);
    EXPECT_EQ(linhas[2].size(), 272);
}

// The taxpayer's name typed on Windows (Windows-1252) in RURoRFD.ini reaches
// E02 as typed and stays so in the file: it read "S?O JOS?" and the file
// was saved back with the letters gone.
TEST_F(DetalheFiscalRFDTest, ATaxpayerTypedInWindows1252ReachesTheDayFileAsTyped)
{
    const QString ini = rfd->ArqINI();
    para();
    QByteArray texto = lerArquivoPaf(ini);
    ASSERT_TRUE(texto.contains("Nome=MERCADO TESTE LTDA "));
    texto.replace("Nome=MERCADO TESTE LTDA ", "Nome=PADARIA S\xC3O JOS\xC9 LTDA ");
    gravarArquivoPaf(ini, texto);
    inicia();
    EXPECT_EQ(rfd->CONT_RazaoSocial, QStringLiteral("PADARIA SÃO JOSÉ LTDA"));
    ecf->LeituraX();
    rfd->GerarArquivoRFD();
    const QList<QByteArray> linhas = lerArquivoPaf(rfd->ArqRFD).split('\n');
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[2].mid(72, 40), QByteArray("PADARIA S\xC3O JOS\xC9 LTDA").leftJustified(40, ' '));
    rfd->GravarINI();
    EXPECT_TRUE(lerArquivoPaf(ini).contains("Nome=PADARIA S\xC3O JOS\xC9 LTDA \r\n"));
}

// Every record of the day file goes through the checked writer: a counter
// past its digits, a value never set (its sign) or a work line edited off
// its width stops the file naming the record and the field; no day file is
// left and the work files stay for the next attempt. The counters kept
// their first digits and -1 went in as it stood.
TEST_F(DetalheFiscalRFDTest, AFieldOffItsLayoutStopsTheDayFileAndKeepsTheWorkFiles)
{
    ecf->LeituraX();
    const QString e16 = arquivoLog(QStringLiteral("e16.txt"));
    const QByteArray e16Original = lerArquivoPaf(e16);
    const QString onde = QStringLiteral("impressora ") + rfd->NumSerie;
    const struct {
        const char *nome;
        std::function<void()> prepara, desfaz;
        QString mensagem;
    } casos[] = {
        {"E00: the software house's COO past its six digits", [&] { rfd->SetSH_COO(QStringLiteral("1234567")); },
         [&] { rfd->SetSH_COO(QStringLiteral("12")); },
         QStringLiteral("Registro E00, %1, campo \"SH_COO\": o valor \"1234567\" não cabe em 6 posições.").arg(onde)},
        {"E00: the user number never set", [&] { rfd->CONT_NumUsuario = -1; }, [&] { rfd->CONT_NumUsuario = 1; },
         QStringLiteral("Registro E00, %1, campo \"Número do Usuário\": o valor -1 é negativo, e o leiaute não tem "
                        "sinal.")
             .arg(onde)},
        {"E02: the register's CRO past its six digits", [&] { rfd->CONT_CROCadastro = 1234567; },
         [&] { rfd->CONT_CROCadastro = 1; },
         QStringLiteral("Registro E02, %1, campo \"CRO do Cadastro\": o valor 1234567 não cabe em 6 posições.").arg(onde)},
        {"E16: a work line edited one character longer",
         [&] {
             QByteArray t = e16Original;
             t.replace("|$|", "X|$|");
             gravarArquivoPaf(e16, t);
         },
         [&] { gravarArquivoPaf(e16, e16Original); },
         QStringLiteral("Registro E16, %1: a linha tem 91 caracteres, e o leiaute pede 90.").arg(onde)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        QString erro;
        try {
            rfd->GerarArquivoRFD();
        } catch (const kv::BaseException &e) {
            erro = e.message();
        }
        c.desfaz();
        EXPECT_EQ(erro, c.mensagem);
        EXPECT_FALSE(QFileInfo::exists(rfd->ArqRFD));
        EXPECT_FALSE(QFileInfo::exists(arquivoLog(QStringLiteral("rfd.tmp"))));
        EXPECT_EQ(lerArquivoPaf(e16), e16Original);
    }
    rfd->GerarArquivoRFD();
    EXPECT_TRUE(QFileInfo::exists(rfd->ArqRFD));
}

TEST_F(DetalheFiscalRFDTest, TheComponentActivatesTheWriterOnlyWhereItServes)
{
    para();
    ecf = std::make_unique<TRURoECF>();
    ecf->SetModelo(kv::test::kModeloRFD);
    ecf->Driver().MFD = true;
    rfd = std::make_unique<TRURoRFD>();
    rfd->SetDirRFD(pasta.path() + QStringLiteral("/RFD"));
    rfd->SetECF(ecf.get());
    EXPECT_EQ(ecf->RFD(), rfd.get());
    ecf->SetPorta(QStringLiteral("COM1"));
    ecf->Ativar();
    EXPECT_FALSE(rfd->Ativo) << "a printer with a tape memory is not served";
    ecf->Desativar();
    rfd->IgnoraEcfMfd = false;
    ecf->Ativar();
    EXPECT_TRUE(rfd->Ativo);
    ecf->Desativar();
    EXPECT_FALSE(rfd->Ativo);

    // A writer that cannot start takes the component down with it.
    gravarArquivoPaf(pasta.path() + QStringLiteral("/arquivo"), "x");
    rfd->SetDirRFD(pasta.path() + QStringLiteral("/arquivo/RFD"));
    EXPECT_THROW(ecf->Ativar(), ERURoRFDDirInvalido);
    EXPECT_FALSE(ecf->Ativo());

    // Either side unlinks both.
    rfd->SetECF(nullptr);
    EXPECT_EQ(ecf->RFD(), nullptr);
    ecf->SetRFD(rfd.get());
    EXPECT_EQ(rfd->ECF(), ecf.get());
    rfd.reset();
    EXPECT_EQ(ecf->RFD(), nullptr);
}

TEST_F(DetalheFiscalRFDTest, ADayFileThatCannotBePutInPlaceKeepsTheWorkFilesForAnotherTry)
{
    ecf->LeituraX();
    // A folder in the day file's place.
    ASSERT_TRUE(QDir().mkpath(rfd->ArqRFD));
    EXPECT_EQ(kv::test::mensagemDe([&] { rfd->GerarArquivoRFD(); }),
              QStringLiteral("Erro ao copiar o arquivo: ") + arquivoLog(QStringLiteral("rfd.tmp")) +
                  QStringLiteral(" para: ") + rfd->ArqRFD);
    EXPECT_TRUE(QFileInfo::exists(arquivoLog(QStringLiteral("e16.txt"))));
    ASSERT_TRUE(QDir(rfd->ArqRFD).removeRecursively());
    rfd->GerarArquivoRFD();
    EXPECT_TRUE(QFileInfo(rfd->ArqRFD).isFile());
    EXPECT_TRUE(lerArquivoPaf(rfd->ArqRFD).contains("LX20261214100000"));
    EXPECT_FALSE(QFileInfo::exists(arquivoLog(QStringLiteral("e16.txt"))));
    EXPECT_FALSE(QFileInfo::exists(arquivoLog(QStringLiteral("rfd.tmp"))));
}

TEST_F(DetalheFiscalRFDTest, ANewDayClosesThePreviousOneFromTheLastZDataWhenItsDateMatches)
{
    struct Caso {
        QString movimentoDoZ;
        bool comE12;
    };
    const Caso casos[] = {{QStringLiteral("14/12/26"), true}, {QStringLiteral("13/12/26"), false}};
    for (const Caso &c : casos) {
        para();
        QDir(pasta.path() + QStringLiteral("/RFD")).removeRecursively();
        impressora = kv::test::ImpressoraRFD{};
        impressora.dadosRZ = kv::test::dadosReducaoTeste();
        agora = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
        inicia();
        ecf->LeituraX();
        const QString diaAnterior = rfd->ArqRFD;
        // The Z was made outside the program; the next morning the printer
        // is on the 15th.
        impressora.dadosUltimaRZ = kv::test::dadosReducaoTeste(c.movimentoDoZ);
        impressora.movimento = QDate(2026, 12, 15);
        agora = QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0));
        ecf->AbreCupom();
        ASSERT_TRUE(QFileInfo::exists(diaAnterior)) << c.movimentoDoZ.toStdString();
        const QString anterior = QString::fromLatin1(lerArquivoPaf(diaAnterior));
        EXPECT_EQ(anterior.contains(QStringLiteral("\r\nE12")), c.comE12) << c.movimentoDoZ.toStdString();
        EXPECT_TRUE(anterior.contains(QStringLiteral("\r\nE16")));
        EXPECT_EQ(rfd->DiaMov, QDate(2026, 12, 15));
        EXPECT_NE(rfd->ArqRFD, diaAnterior);
        kv::ArquivoIni ini(rfd->ArqINI());
        ini.Carregar();
        EXPECT_EQ(ini.ReadString(QStringLiteral("ECF"), QStringLiteral("DiaMov"), QString()), QStringLiteral("20261215"));
    }
}

} // namespace
