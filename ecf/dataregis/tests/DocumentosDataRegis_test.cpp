// DataRegis documents: the coupon's command stream, the limits refused
// before sending, the state file across a restart, daylight-saving hours,
// cheques and a printer that loses power in the middle of a coupon.
#include "ecf/dataregis/tests/ApoioDataRegisTeste.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/base/TextoECF.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/ArquivoIni.h"

#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Builds a Decimal from its decimal text, so values such as 1.005 keep all three places exactly.
Decimal dec(const char16_t *t) { return Decimal::fromString(t); }

// Turns a Latin-1 literal into the QString form of an expected command, so expected streams can be
// written as plain text.
QString cmd(const char *texto) { return QString::fromLatin1(texto); }

// Adds two shorthands over the DataRegis fixture: a sale with fixed tax code and unit, and a
// canned subtotal answer from the simulated printer.
class DocumentosDataRegisTest : public kv::test::DataRegisFixture
{
protected:
    // The defaults give no discount, with type "%" and flag "D"; callers override them only for
    // the value-discount cases.
    void vende(const QString &codigo, const QString &descricao, const Decimal &qtd, const Decimal &preco,
               const Decimal &desconto = Decimal(), const QString &tipo = QStringLiteral("%"),
               const QString &da = QStringLiteral("D"))
    {
        // The tax code "01", the unit "UN" and the trailing 0 are the same for every sale in these
        // tests.
        ecf->VendeItem(codigo, descricao, QStringLiteral("01"), qtd, preco, desconto, QStringLiteral("UN"), tipo, da,
                       0);
    }
    // The subtotal the simulated printer answers.
    void subtotal(const char *centavos) { sim->Dados["C"] = {QByteArray("S") + QByteArray(centavos).rightJustified(14, '0')}; }
};

// The expected commands are compared field by field, so any change to padding or field widths in
// the driver fails here.
TEST_F(DocumentosDataRegisTest, WholeCouponCommandStream)
{
    // Activation sends PS reads of its own; these are stripped before the comparison below.
    ativa();
    vende(QStringLiteral("123"), QStringLiteral("CAFE"), Decimal(2), dec(u"3.50"), Decimal(10));
    // From the second item on, the printer reports state V, so the coupon is already open and
    // later items do not open it again.
    sim->Estado = 'V';
    // A price with three decimal places, which changes the item command's letter and its last
    // field in the expected stream.
    vende(QStringLiteral("7891000100103"), QStringLiteral("ACUCAR"), Decimal(3), dec(u"1.005"));
    vende(QStringLiteral("55"), QStringLiteral("PAO"), Decimal(1), dec(u"5.00"), dec(u"0.50"), QStringLiteral("$"),
          QStringLiteral("A"));
    EXPECT_EQ(ecf->TotalAcumulado, dec(u"15.02"));  // 7.00 + 3.015 by ABNT (3.02) + 5.00
    // Seven footer lines are given, but the expected subtotal command carries only L1 to L6, so
    // the seventh is dropped.
    ecf->SubtotalizaCupom(Decimal(-1), QStringLiteral("L1\nL2\nL3\nL4\nL5\nL6\nL7"));
    // The payment with the text TROCO becomes the "c01TROCO..." command in the expected stream.
    ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(10), QStringLiteral("TROCO"), false, 0);
    // After the first payment the item counter reads 0, so no item can be cancelled by number once
    // payment has begun.
    EXPECT_EQ(ecf->NumUltimoItem(), 0);
    // A second payment in form 02 for 4.02 becomes "D02" followed by the amount in 14 digits,
    // 00000000000402.
    ecf->EfetuaPagamento(QStringLiteral("02"), dec(u"4.02"), QString(), false, 0);
    // The expected stream ends at the second payment, so closing adds no command beyond the PS
    // reads that are filtered out.
    ecf->FechaCupom(QString(), 0);

    // A footer line is S followed by its text in 40 columns; six of these behind one more S make
    // the subtotal command.
    const auto linha = [](const char *t) { return QStringLiteral("S") + ColunasECF(QString::fromLatin1(t), 40); };
    // An item command is its letter, a 36-column field holding the zero-padded code, a 3-digit
    // item number and the description, then the numeric fields, which are compared literally.
    const auto item = [](QChar letra, const char *d, const char *resto) {
        return letra + ColunasECF(QString::fromLatin1(d), 36) + QString::fromLatin1(resto);
    };
    const QStringList esperado{
        item(u'A', "000123 001 CAFE", "01002000000000350" "1000"),
        item(u'a', "7891000100103 002 ACUCAR", "01003000000001005" "0000" "A"),
        item(u'v', "000055 003 PAO", "01001000000000500" "1000"),
        QStringLiteral("S") + linha("L1") + linha("L2") + linha("L3") + linha("L4") + linha("L5") + linha("L6"),
        cmd("c01TROCO             0000000000100000000000000100D"),
        cmd("D02                  00000000000402"),
    };
    // The driver's PS status polls fall between the document commands, so they are removed before
    // comparing the order.
    QStringList semLeituras = sim->Comandos;
    semLeituras.removeAll(QStringLiteral("PS"));
    EXPECT_EQ(semLeituras, esperado);
    // 1 leading S plus 6 lines of 41 characters (S and 40 columns) gives 247.
    EXPECT_EQ(esperado.at(3).size(), 247);
    // The first item opens the coupon with its longer time-out; the next do not.
    EXPECT_GE(sim->TimeOuts.at(0), 10);
    // The second item, sent while the coupon is open, uses the short time-out.
    EXPECT_LT(sim->TimeOuts.at(sim->Comandos.indexOf(esperado.at(1))), 10);
    // The payment carrying its text line gets a time-out of at least 15.
    EXPECT_GE(sim->TimeOuts.at(sim->Comandos.indexOf(esperado.at(4))), 15);
}

TEST_F(DocumentosDataRegisTest, LimitsAreRefusedBeforeAnythingIsSent)
{
    // Every refused case below is checked against the state left by this first item: one item and
    // a total of 1.
    ativa();
    // The one item of quantity 1 at price 1 that every check below expects to stay unchanged.
    vende(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(1));
    // The printer's payment-form table holds only form 00, so form 07 below is unknown to the
    // driver.
    sim->Dados["f"] = {QByteArray(" 00DINHEIRO").leftJustified(30, ' ').repeated(1)};
    ecf->GetFormasPagamento();
    // Cleared so that any command a refused case sends, even a status read, shows up in the check
    // inside the loop.
    sim->Comandos.clear();
    // An empty erro means only the exception type is checked, because the message is not fixed for
    // that case.
    struct Caso {
        const char *nome;
        std::function<void()> operacao;
        QString erro;
    } casos[] = {
        {"quantity", [&] { vende(QStringLiteral("1"), QStringLiteral("A"), dec(u"1000"), Decimal(1)); }, QString()},
        {"value discount on a zero item",
         [&] { vende(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(), Decimal(1), QStringLiteral("$")); },
         QString()},
        // Cut to their fields' first digits these went out as a 10 % discount
        // and a price of 1.000.000,00.
        {"value discount of the whole item",
         [&] { vende(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(5), Decimal(5), QStringLiteral("$")); },
         QStringLiteral("Valor 100 fora do limite do campo do ECF (4 dígitos)")},
        {"price beyond nine digits",
         [&] { vende(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), dec(u"10000000")); },
         QStringLiteral("Valor 10000000 fora do limite do campo do ECF (9 dígitos)")},
        {"item number", [&] { ecf->CancelaItemVendido(2); }, QStringLiteral("Item (002) não encontrado")},
        {"non-fiscal totaliser", [&] { ecf->RegistraItemNaoFiscal(QStringLiteral("89"), Decimal(1), QString()); },
         QStringLiteral("CodCnf fora da faixa permitida de 90 a 99")},
        {"linked coupon form",
         [&] { ecf->AbreCupomVinculado(QString(), QStringLiteral("07"), QString(), Decimal(1)); },
         QStringLiteral("Forma de Pagamento: 07 não foi cadastrada.")},
        {"operator", [&] { ecf->IdentificaOperador(QStringLiteral("Op 1234567")); },
         QStringLiteral("Valor Inválido para o Operador")},
        {"bank", [&] { ecf->ImprimeCheque(QStringLiteral("1000"), Decimal(1), QString(), QString(), QDateTime(), QString()); },
         QStringLiteral("Modelo de cheque do Banco: 1000 não encontrado")},
        {"reading by dates on family 03",
         [&] { ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 1, 2), QTime()), false); },
         QStringLiteral("Essa Impressora Fiscal não possui este recurso")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // mensagemDe runs the operation and returns the text of what it threw, or "<nenhum erro>"
        // when nothing was thrown.
        const QString erro = kv::test::mensagemDe(c.operacao);
        if (c.erro.isEmpty()) {
            EXPECT_NE(erro, QStringLiteral("<nenhum erro>"));
            // The operation runs a second time just to check its exception type; the checks that
            // follow still require that nothing was sent.
            EXPECT_THROW(c.operacao(), ERURoECFCMDInvalido);
        } else {
            EXPECT_EQ(erro, c.erro);
        }
        // The refusal must come before the serial link is used at all.
        EXPECT_TRUE(sim->Comandos.isEmpty()) << sim->Comandos.join(u',').toStdString();
        // A refused item neither adds to the item count nor to the total.
        EXPECT_EQ(ecf->NumUltimoItem(), 1);
        EXPECT_EQ(ecf->TotalAcumulado, Decimal(1));
    }
    // A second subtotal after a payment.
    ecf->EfetuaPagamento(QStringLiteral("00"), Decimal(1), QString(), false, 0);
    // Cleared after the payment so the refused subtotal can be seen to send nothing.
    sim->Comandos.clear();
    // A payment already counts as the subtotal, so an explicit subtotal afterwards is refused.
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->SubtotalizaCupom(Decimal(), QStringLiteral("rodape")); }),
              QStringLiteral("SubTotalizaCupom já efetuado"));
    EXPECT_TRUE(sim->Comandos.isEmpty());
    // A printer refusal leaves the items as they were.
    ecf->FechaCupom(QString(), 0);
    // A new coupon with one item, priced at 1, after the previous one was closed.
    vende(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(1));
    // The simulated printer now answers the item command with result letter V, which the driver
    // raises as ERURoECFSemResposta.
    sim->Resultados["A"] = 'V';
    EXPECT_THROW(vende(QStringLiteral("2"), QStringLiteral("B"), Decimal(1), Decimal(2)), ERURoECFSemResposta);
    // A refusal by the printer leaves the item count and the total as they were before the call.
    EXPECT_EQ(ecf->NumUltimoItem(), 1);
    EXPECT_EQ(ecf->TotalAcumulado, Decimal(1));
}

TEST_F(DocumentosDataRegisTest, OpenCouponGoesOnAfterARestart)
{
    // The program folder becomes the temporary folder, so the default state file is written there.
    kv::DefinePastaPrograma(pasta.path() + u'/');
    // With no configured file the driver chooses the default name checked on the next lines.
    ecf->ArqEstadoConfigurado.clear();
    ativa();
    const QString arquivo = pasta.filePath(QStringLiteral("RURoECFDataRegis001.ini"));
    vende(QStringLiteral("1"), QStringLiteral("ARROZ"), Decimal(2), dec(u"4.25"));
    sim->Estado = 'V';
    vende(QStringLiteral("2"), QStringLiteral("FEIJAO"), Decimal(1), dec(u"6.10"));
    // Selling items writes the state file at once, before any close.
    ASSERT_TRUE(QFile::exists(arquivo));
    // Kept so the items read back after the restart can be compared with these.
    const QStringList itens = ecf->Itens;

    // The program stops; a new driver finds the coupon open.
    novoDriver();
    // The new driver also uses the default name, so it finds the same file.
    ecf->ArqEstadoConfigurado.clear();
    // The printer's subtotal is 14.60, which is 2 × 4.25 + 6.10, so the total read back agrees
    // with the restored items.
    subtotal("1460");
    ativa();
    EXPECT_EQ(ecf->ArqEstado, arquivo);
    EXPECT_EQ(ecf->Itens, itens);
    EXPECT_EQ(ecf->TotalAcumulado, dec(u"14.60"));
    // Item 2 is cancelled from the items the new driver read back from the file.
    ecf->CancelaItemVendido(2);
    // The cancellation carries the record, then the printer's subtotal is read.
    EXPECT_EQ(sim->Comandos.mid(sim->Comandos.size() - 2),
              (QStringList{QStringLiteral("b") + itens.at(1), QStringLiteral("C")}));
    // Pays the remaining 14.60 in full and closes, so the coupon finishes normally.
    ecf->SubtotalizaCupom(Decimal(), QString());
    ecf->EfetuaPagamento(QStringLiteral("00"), dec(u"14.60"), QString(), false, 0);
    ecf->FechaCupom(QString(), 0);
    kv::ArquivoIni ini(arquivo);
    ini.Carregar();
    // Closing the coupon removes the Itens section from the state file.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Itens")));

    // A file written for another printer is ignored.
    sim->Estado = 'V';
    ecf->FechaCupom(QString(), 0);
    vende(QStringLiteral("1"), QStringLiteral("ARROZ"), Decimal(1), Decimal(1));
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(pasta.filePath(QStringLiteral("outro.ini")));
    QFile::copy(arquivo, pasta.filePath(QStringLiteral("outro.ini")));
    novoDriver();
    // The new driver is pointed at the copy, which still holds the open coupon's item.
    ecf->ArqEstadoConfigurado = pasta.filePath(QStringLiteral("outro.ini"));
    // The identity read now names printer 002, not the printer that wrote the file.
    sim->Dados["PS"] = {kv::test::identidade03("002")};
    ecf->Ativar();
    // The items and total in a file written for another printer are discarded, not restored.
    EXPECT_TRUE(ecf->Itens.isEmpty());
    EXPECT_EQ(ecf->TotalAcumulado, Decimal());
    // Resets the program folder so later tests do not write into this temporary one.
    kv::DefinePastaPrograma(QString());
}

TEST_F(DocumentosDataRegisTest, AConfiguredStateFileIsReadBackAndOneThatCannotBeReadNamesItself)
{
    ativa();
    vende(QStringLiteral("1"), QStringLiteral("ARROZ"), Decimal(2), dec(u"4.25"));
    const QStringList itens = ecf->Itens;
    // The name the driver chose for its configured state file, reused below to damage it.
    const QString arquivo = ecf->ArqEstado;

    // After a restart the file names its printer, so the open coupon's items
    // come back (it was written with an empty printer number and set aside).
    novoDriver();
    // The printer still reports a coupon in progress, so the file's items are restored.
    sim->Estado = 'V';
    // 2 × 4.25 = 8.50, so the printer's subtotal agrees with the restored item.
    subtotal("850");
    ativa();
    EXPECT_EQ(ecf->Itens, itens);
    EXPECT_EQ(ecf->TotalAcumulado, dec(u"8.50"));

    // A damaged amount fails the activation naming the file.
    kv::ArquivoIni ini(arquivo);
    ini.Carregar();
    // A non-numeric TotalPago cannot be read back as an amount.
    ini.WriteString(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), QStringLiteral("abc"));
    ini.Gravar();
    novoDriver();
    sim->Estado = 'V';
    const QString erro = kv::test::mensagemDe([&] { ativa(); });
    // The message puts the file's path in quotes, followed by "danificado".
    EXPECT_TRUE(erro.contains(QStringLiteral("\"") + arquivo + QStringLiteral("\" danificado"))) << erro.toStdString();
    // A state file that cannot be read fails the activation as a whole.
    EXPECT_FALSE(ecf->Ativo());
}

TEST_F(DocumentosDataRegisTest, AStateFileThatCannotBeWrittenLeavesTheItemsStandingWithAWarning)
{
    // The folder does not exist, so every write of the state file fails.
    ecf->ArqEstadoConfigurado = pasta.filePath(QStringLiteral("nao/existe/estado.ini"));
    ativa();
    kv::ModalScript script;
    // Queues an Ok answer for each of the two warnings expected below.
    script.result(QMessageBox::Ok).result(QMessageBox::Ok);
    vende(QStringLiteral("1"), QStringLiteral("ARROZ"), Decimal(2), dec(u"4.25"));
    sim->Estado = 'V';
    vende(QStringLiteral("2"), QStringLiteral("FEIJAO"), Decimal(1), dec(u"6.10"));
    // Both items were printed: they stand, and each write warns naming the
    // file.
    EXPECT_EQ(ecf->NumUltimoItem(), 2);
    EXPECT_EQ(ecf->TotalAcumulado, dec(u"14.60"));
    // Exactly one warning is shown for each item that was sold.
    ASSERT_EQ(script.shown().size(), 2u);
    for (const kv::ShownDialog &d : script.shown())
        EXPECT_TRUE(d.text.contains(QStringLiteral("\"") + ecf->ArqEstado + QStringLiteral("\""))) << d.text.toStdString();
}

// The commands sent to cancel depend on the printer's state and subtotal.
TEST_F(DocumentosDataRegisTest, CouponCancelledAccordingToThePrintersState)
{
    ativa();
    struct Caso {
        char estado;
        const char *subtotal;
        QStringList comandos;
    } casos[] = {
        {'V', "1000", {cmd("C"), cmd("D00                  00000000001000"), cmd("F")}},
        {'V', "0", {cmd("C"), cmd("D00                  00000000000000")}},
        {'F', "500", {cmd("C"), cmd("D00                  00000000000500"), cmd("F")}},
        {'L', "0", {cmd("F")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.estado);
        sim->Estado = c.estado;
        // Sets the amount C answers for this case, which becomes the payment in the expected
        // commands.
        subtotal(c.subtotal);
        sim->Comandos.clear();
        ecf->CancelaCupom(0);
        QStringList enviados = sim->Comandos;
        enviados.removeAll(QStringLiteral("PS"));
        EXPECT_EQ(enviados, c.comandos);
        // Each cancellation leaves the driver's accumulated total at zero.
        EXPECT_EQ(ecf->TotalAcumulado, Decimal());
    }
}

TEST_F(DocumentosDataRegisTest, DaylightSavingChangeRefusedAtThePartsHours)
{
    ativa();
    struct Caso {
        bool verao;
        const char *hora;
        QString resultado;  // command sent, or the refusal
    } casos[] = {
        {true, "22:59", QStringLiteral("Não é possível retornar do horário de verão.\rAguarde ate as 00:00 para poder alterar.")},
        {true, "23:00", QStringLiteral("TD")},
        {false, "00:30", QStringLiteral("Não é possível mudar para o horário de verão.\rAguarde ate a hora 01:00 para poder alterar")},
        {false, "01:00", QStringLiteral("TA")},
        {false, "00:00", QStringLiteral("TA")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.hora);
        // The d answer is the date, the time, V or a blank for daylight saving, then the coupon
        // number.
        sim->Dados["d"] = {"14/12/26 " + QByteArray(c.hora) + (c.verao ? "V" : " ") + "000123"};
        sim->Comandos.clear();
        const QString erro = kv::test::mensagemDe([&] { ecf->MudaHorarioVerao(); });
        // A two-character expected result is the command that must be sent; a longer one is the
        // refusal message.
        if (c.resultado.size() == 2) {
            EXPECT_EQ(erro, QStringLiteral("<nenhum erro>"));
            EXPECT_EQ(sim->Comandos.constLast(), c.resultado);
        } else {
            EXPECT_EQ(erro, c.resultado);
            // A refused change sends neither TA nor TD.
            EXPECT_FALSE(sim->Comandos.contains(QStringLiteral("TA")) || sim->Comandos.contains(QStringLiteral("TD")));
        }
    }
    // With a wanted state equal to the printer's nothing changes.
    sim->Comandos.clear();
    // The last case left the printer out of daylight saving, so asking for false only reads the
    // date.
    ecf->MudaHorarioVerao(false);
    EXPECT_EQ(sim->Comandos, QStringList{QStringLiteral("d")});
}

TEST_F(DocumentosDataRegisTest, ChequeLayoutByBankCode)
{
    // The temporary folder has no prgbco.txt yet, so the built-in table is used.
    kv::DefinePastaPrograma(pasta.path() + u'/');
    ativa();
    const QDateTime dia(QDate(2026, 12, 14), QTime());
    // The bank code " 1" finds entry 001, the negative value is printed as 12345 and the last text
    // does not appear in the command.
    ecf->ImprimeCheque(QStringLiteral(" 1"), dec(u"-123.45"), QStringLiteral("FULANO"), QStringLiteral("SAO PAULO"), dia,
                       QStringLiteral("nao vai"));
    // UA, then bank 001's 20-digit layout, the value in 14 digits, the name in 50 columns, the
    // city in 20 columns and the date as day, month and two-digit year.
    EXPECT_EQ(sim->Comandos.constLast(),
              QStringLiteral("UA02750412070010001325") + QStringLiteral("00000000012345") + ColunasECF(QStringLiteral("FULANO"), 50)
                  + ColunasECF(QStringLiteral("SAO PAULO"), 20) + QStringLiteral("141226"));
    // The built-in table holds 83 banks.
    EXPECT_EQ(ecf->LayoutsCheque.size(), 83);
    // Each entry is a 3-digit code, a name in 24 columns and the 20-digit layout.
    EXPECT_EQ(ecf->LayoutsCheque.first(), QStringLiteral("001BANCO DO BRASIL S/A     02750412070010001325"));
    EXPECT_EQ(ecf->AchaLayoutCheque(QStringLiteral("356")), QStringLiteral("02670512080511051445"));

    // The program folder's table replaces the built-in one.
    QFile f(pasta.filePath(QStringLiteral("prgbco.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A single entry in the same layout: code 777, its name in 24 columns and 20 digits of layout.
    f.write("777" + QByteArray("BANCO LOCAL").leftJustified(24, ' ') + "01234567890123456789\n");
    f.close();
    ecf->CarregaLayoutsCheque();
    EXPECT_EQ(ecf->AchaLayoutCheque(QStringLiteral("777")), QStringLiteral("01234567890123456789"));
    // The file replaces the whole built-in table instead of being added to it.
    EXPECT_TRUE(ecf->AchaLayoutCheque(QStringLiteral("001")).isEmpty());

    // A file that does not exist.
    ecf->ArqLayoutsCheque = pasta.filePath(QStringLiteral("nao.txt"));
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->CarregaLayoutsCheque(); }),
              QStringLiteral("Arquivo ") + pasta.filePath(QStringLiteral("nao.txt"))
                  + QStringLiteral(" não encontrado. Valores padrões serão utilizados."));
    // After the failure the configured name is cleared, and the message says the default values
    // will be used.
    EXPECT_TRUE(ecf->ArqLayoutsCheque.isEmpty());
    // This model has no command to cancel cheque printing, so the call is refused with a message.
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->CancelaImpressaoCheque(); }),
              QStringLiteral("Impressora DataRegis não possui comando para cancelar a impressão de cheques. \r\n"
                             "Por favor desligue e ligue a impressora ou insira um documento."));
    // Resets the program folder so later tests do not use this temporary one.
    kv::DefinePastaPrograma(QString());
}

TEST_F(DocumentosDataRegisTest, PowerLossInTheMiddleOfACoupon)
{
    ativa();
    vende(QStringLiteral("1"), QStringLiteral("ARROZ"), Decimal(1), Decimal(3));
    sim->Estado = 'V';
    vende(QStringLiteral("2"), QStringLiteral("FEIJAO"), Decimal(1), Decimal(4));
    // From here on the simulated printer sends no answer, so the next command runs out its
    // time-out.
    sim->Silencioso = true;
    EXPECT_THROW(vende(QStringLiteral("3"), QStringLiteral("SAL"), Decimal(1), Decimal(2)), ERURoECFTimeOut);
    // A time-out leaves the driver active, with 2 items and a total of 3 + 4 = 7.
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->NumUltimoItem(), 2);
    EXPECT_EQ(ecf->TotalAcumulado, Decimal(7));

    // Power back: the coupon is still open on the printer.
    sim->Silencioso = false;
    // Once it answers again, the printer reports the coupon still open with 7.00.
    subtotal("700");
    sim->Comandos.clear();
    ecf->CancelaCupom(0);
    // The cancellation pays the 7.00 in form 00 and then sends F.
    EXPECT_EQ(sim->Comandos.constLast(), QStringLiteral("F"));
    EXPECT_TRUE(sim->Comandos.contains(cmd("D00                  00000000000700")));
    EXPECT_EQ(ecf->NumUltimoItem(), 0);
}

TEST_F(DocumentosDataRegisTest, NonFiscalReceiptAndReports)
{
    // Version 01.05 selects the newer family's commands.
    ativa("01.05");
    // Totaliser 91 for 12.50 in form 01 becomes one A command with 36 underscores in the
    // description field, followed by a D payment.
    ecf->NaoFiscalCompleto(QStringLiteral("91"), dec(u"12.50"), QStringLiteral("01"), QString(), 0);
    EXPECT_EQ(sim->Comandos,
              (QStringList{QStringLiteral("A") + QString(36, u'_') + cmd("91001000000001250000000"),
                           cmd("D0100000000001250")}));
    sim->Comandos.clear();
    // Opening the report sends a blank j00 line of 40 spaces before the caller's lines.
    ecf->AbreRelatorioGerencial(1);
    ecf->LinhaRelatorioGerencial(QStringLiteral("LINHA"), 0);
    sim->Estado = 'R';
    // With the printer in state R, closing the report sends k.
    ecf->FechaRelatorio();
    EXPECT_EQ(sim->Comandos, (QStringList{QStringLiteral("j00") + QString(40, u' '),
                                          QStringLiteral("j00") + ColunasECF(QStringLiteral("LINHA"), 40),
                                          cmd("k")}));
    // The driver refuses non-fiscal cancellation without sending a command.
    EXPECT_EQ(kv::test::mensagemDe([&] { ecf->CancelaNaoFiscal(); }), QStringLiteral("Impressora Dataregis não possui esse recurso"));
}

} // namespace
