// The software printer's readers, table programming, non-fiscal receipts
// (withdrawal and supply among them), managerial reports, linked receipts,
// item adjustments undone and the small commands.
#include "ApoioVirtual.h"

using kv::Decimal;

namespace kv::test {
namespace {

// Builds a Decimal from its decimal text, so amounts with three places such as 7.555 or 5.005 are
// written exactly as the test reads them.
Decimal dec(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }

using DocumentosVirtual = VirtualFixture;

// Each reader is checked twice: for the value it returns and for the single line it sends through
// OnGravarLog.
TEST_F(DocumentosVirtual, ReadersWriteTheirLogLines)
{
    ativa();
    QStringList log;
    // The handler collects every log line and marks it as handled. Because the list is cleared
    // before each case, a reader that logged twice or not at all would fail the comparison.
    driver().OnGravarLog = [&](const QString &linha, bool &tratado) {
        log << linha;
        tratado = true;
    };
    // The counters are set directly so the readers have known values. NumCFC must report 000003,
    // which is the 1 closed cancellation plus the 2 still open.
    driver().fpNumCupom = 12;
    driver().CuponsCancelados = 1;
    driver().CuponsCanceladosEmAberto = 2;
    // Entry 4 of the fixed table is IS1, the ISS exemption. Its 7.555 is read back as 7.56: the 5
    // in the thousandths goes to the even cent, and 5 is odd, so it rounds up. The same rule keeps
    // 5.005 at 5.00 further down.
    driver().GetAliquotas()->Objects(4)->Total = dec("7.555");
    // Each case holds a reader, the text it must return, and the exact log line. The log writes
    // decimals with a comma and dates as dd/MM/yyyy, while the returned values use a point and ISO
    // dates.
    struct Caso
    {
        std::function<QString()> leitura;
        QString valor, linha;
    };
    const Caso casos[] = {
        {[&] { return driver().NumCupom(); }, QStringLiteral("000012"), QStringLiteral("GetNumCupom: 000012")},
        {[&] { return driver().NumCFC(); }, QStringLiteral("000003"), QStringLiteral("GetNumCFC: 000003")},
        {[&] { return driver().Subtotal().toString(); }, QStringLiteral("0"), QStringLiteral("GetSubTotal: 0")},
        {[&] { return driver().TotalIsencaoISSQN().toString(); }, QStringLiteral("7.56"),
         QStringLiteral("GetTotalIsencaoISSQN: 7,56")},
        {[&] { return QString::number(driver().NumUltimoItem()); }, QStringLiteral("0"),
         QStringLiteral("GetNumUltimoItem: 0")},
        {[&] { return driver().DataHoraSB().toString(Qt::ISODate); }, QStringLiteral("2013-12-30T11:12:00"),
         QStringLiteral("GetDataHoraSB: 30/12/2013 11:12:00")},
        {[&] { return LogicoECF(driver().HorarioVerao()); }, QStringLiteral("0"), QStringLiteral("GetHorarioVerao: 0")},
        {[&] { return driver().NumReducoesZRestantes(); }, QStringLiteral("9999"),
         QStringLiteral("GetNumReducoesZRestantes: 9999")},
    };
    // The streamed log line labels whichever case fails.
    for (const Caso &c : casos) {
        log.clear();
        EXPECT_EQ(c.leitura(), c.valor) << c.linha.toStdString();
        EXPECT_EQ(log, QStringList{c.linha});
    }
}

// The fixed tables start with six rates, two payment forms, two non-fiscal receipts and one
// report. Each new entry takes the next two-digit index.
TEST_F(DocumentosVirtual, ProgrammingTheFourTables)
{
    ativa();
    TRURoECFAliquotas *aliquotas = driver().GetAliquotas();
    // Lowercase 't' is taken as 'T', so the second call finds 18% T already present and adds
    // nothing. The 18% S call is a separate entry, which brings the count from 6 to 8.
    driver().ProgramaAliquota(Decimal(18), u't', QString());
    driver().ProgramaAliquota(Decimal(18), u'T', QString());  // already there
    driver().ProgramaAliquota(Decimal(18), u'S', QString());  // the same rate on ISS is another entry
    ASSERT_EQ(aliquotas->Count(), 8);
    EXPECT_EQ(aliquotas->Objects(6)->Indice, QStringLiteral("07"));
    EXPECT_EQ(aliquotas->Objects(7)->Indice, QStringLiteral("08"));
    EXPECT_EQ(aliquotas->Objects(7)->Tipo(), u'S');
    // A refused rate type must leave both the table and the saved state file byte for byte as they
    // were.
    const QString salvo = lerArquivo(arquivo());
    EXPECT_FALSE(mensagemDe([&] { driver().ProgramaAliquota(Decimal(7), u'X', QString()); }).isEmpty());
    EXPECT_EQ(driver().GetAliquotas()->Count(), 8);
    EXPECT_EQ(lerArquivo(arquivo()), salvo);

    // The description is passed by reference and comes back trimmed and cut to 20 characters,
    // which is what gets stored.
    QString forma = QStringLiteral("  Cartao de credito parcelado  ");
    driver().ProgramaFormaPagamento(forma, true, QString());
    EXPECT_EQ(forma, QStringLiteral("Cartao de credito pa"));
    // The same description in capitals finds the existing form instead of adding one. The count
    // stays at TROCO, DINHEIRO and this form, and the false flag does not clear the
    // PermiteVinculado set by the first call.
    QString outra = QStringLiteral("CARTAO DE CREDITO PARCELADO");
    driver().ProgramaFormaPagamento(outra, false, QString());
    ASSERT_EQ(driver().GetFormasPagamento()->Count(), 3);
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(2)->Indice, QStringLiteral("02"));
    EXPECT_TRUE(driver().GetFormasPagamento()->Objects(2)->PermiteVinculado);

    // FECHAMENTO follows DIVERSOS, so it gets index 02.
    QString relatorio = QStringLiteral("FECHAMENTO");
    driver().ProgramaRelatoriosGerenciais(relatorio, QString());
    EXPECT_EQ(driver().GetRelatoriosGerenciais()->Objects(1)->Indice, QStringLiteral("02"));

    struct Caso
    {
        const char *descricao, *tipo, *indice;
        bool vinculado;
    };
    // The type text decides whether an entry accepts a linked receipt: empty and "v" allow it, "n"
    // does not. The indices continue after SANGRIA 01 and SUPRIMENTO 02.
    const Caso cnfs[] = {{"RECEBIMENTO", "", "03", true}, {"TAXA", "n", "04", false}, {"VALE", "v", "05", true}};
    for (const Caso &c : cnfs) {
        QString d = QString::fromLatin1(c.descricao);
        driver().ProgramaComprovanteNaoFiscal(d, QString::fromLatin1(c.tipo), QString());
        // The entry just programmed is always the last one in the table.
        TRURoECFComprovanteNaoFiscal *r = driver().GetComprovantesNaoFiscais()->Objects(
            driver().GetComprovantesNaoFiscais()->Count() - 1);
        EXPECT_EQ(r->Indice, QString::fromLatin1(c.indice)) << c.descricao;
        EXPECT_EQ(r->PermiteVinculado, c.vinculado) << c.descricao;
    }

    // Everything programmed is in the state file.
    ativa();
    // After reactivation every table is read from the state file alone, so these counts prove the
    // entries were saved.
    EXPECT_EQ(driver().GetAliquotas()->Count(), 8);
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(2)->Descricao, QStringLiteral("Cartao de credito pa"));
    EXPECT_EQ(driver().GetRelatoriosGerenciais()->Count(), 2);
    EXPECT_EQ(driver().GetComprovantesNaoFiscais()->Count(), 5);

    // The state text holds 100 entries per table: a 101st is refused.
    for (int i = 3; i < 100; ++i) {
        // FORMA 3 to FORMA 99 are 97 more forms on top of the three already there, filling the
        // table to exactly 100.
        QString d = QStringLiteral("FORMA %1").arg(i);
        driver().ProgramaFormaPagamento(d, false, QString());
    }
    ASSERT_EQ(driver().GetFormasPagamento()->Count(), 100);
    QString demais = QStringLiteral("UMA A MAIS");
    EXPECT_EQ(mensagemDe([&] { driver().ProgramaFormaPagamento(demais, false, QString()); }),
              QStringLiteral("Tabela já possui o máximo de 100 registros"));
    // The full table reloads intact. Its indices run from 00 (TROCO) to 99.
    ativa();
    EXPECT_EQ(driver().GetFormasPagamento()->Count(), 100);
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(99)->Indice, QStringLiteral("99"));
}

TEST_F(DocumentosVirtual, WithdrawalSupplyAndANonFiscalReceipt)
{
    ativa();
    // An item cannot be registered before a non-fiscal receipt is open.
    EXPECT_EQ(mensagemDe([&] { driver().RegistraItemNaoFiscal(QStringLiteral("01"), Decimal(5), QString()); }),
              QStringLiteral("Comprovante Não Fiscal não foi aberto"));
    // Supply and withdrawal each print a whole receipt, so the COO moves to 000002. Each amount
    // lands on its own entry: 30 on SANGRIA (entry 0) and 100 on SUPRIMENTO (entry 1). The fiscal
    // coupon counter CCF does not move.
    driver().Suprimento(Decimal(100), QStringLiteral("TROCO INICIAL"), QStringLiteral("suprimento"),
                        QStringLiteral("DINHEIRO"), 0);
    driver().Sangria(Decimal(30), QString(), QStringLiteral("SANGRIA"), QString(), 0);
    EXPECT_EQ(driver().Estado(), estLivre);
    EXPECT_EQ(driver().NumCupom(), QStringLiteral("000002"));
    EXPECT_EQ(driver().GetComprovantesNaoFiscais()->Objects(0)->Total, Decimal(30));
    EXPECT_EQ(driver().GetComprovantesNaoFiscais()->Objects(1)->Total, Decimal(100));
    EXPECT_EQ(driver().NumCCF(), QStringLiteral("000000"));

    // A description missing from the non-fiscal table is refused, and the message quotes it.
    EXPECT_EQ(mensagemDe([&] { driver().Sangria(Decimal(5), QString(), QStringLiteral("VALE"), QString(), 0); }),
              QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"VALE\" "));
    // A value the receipt refuses: the half-made receipt is cancelled and the
    // first error is the one reported.
    EXPECT_EQ(mensagemDe([&] { driver().Sangria(Decimal(), QString(), QStringLiteral("SANGRIA"), QString(), 0); }),
              QStringLiteral("Valor deve ser maior que Zero"));
    EXPECT_EQ(driver().Estado(), estLivre);

    // The receipt carries one item on SUPRIMENTO (02) and one on SANGRIA (01).
    driver().AbreNaoFiscal(QString(), QString(), QString());
    driver().RegistraItemNaoFiscal(QStringLiteral("02"), Decimal(10), QString());
    driver().RegistraItemNaoFiscal(QStringLiteral("01"), dec("5.005"), QStringLiteral("obs"));
    EXPECT_EQ(mensagemDe([&] { driver().RegistraItemNaoFiscal(QStringLiteral("09"), Decimal(1), QString()); }),
              QStringLiteral("Comprovante Não Fiscal 09 Inválido"));
    // With two items, 3 is out of range. The message pads the number to three digits.
    EXPECT_EQ(mensagemDe([&] { driver().CancelaItemNaoFiscal(3); }), QStringLiteral("Item (003) fora da Faixa."));
    // Cancelling item 1 moves its 10 into the cancellation total and never reaches SUPRIMENTO,
    // which keeps its 100.
    driver().CancelaItemNaoFiscal(1);
    EXPECT_EQ(driver().TotalCancelamentosOPNF(), Decimal(10));
    EXPECT_EQ(driver().GetComprovantesNaoFiscais()->Objects(1)->Total, Decimal(100));
    EXPECT_EQ(driver().Subtotal(), dec("5.00"));  // 5.005 to the even cent
    driver().SubtotalizaNaoFiscal(Decimal(), QString());
    // The payment goes to DINHEIRO, which is entry 01 (Objects(1)). On closing, the item's 5 is
    // added to SANGRIA's earlier 30, giving 35.
    driver().EfetuaPagamentoNaoFiscal(QStringLiteral("01"), Decimal(5), QString(), false);
    driver().FechaNaoFiscal(QStringLiteral("A\nB"), 0);
    EXPECT_EQ(driver().Estado(), estLivre);
    EXPECT_EQ(driver().GetComprovantesNaoFiscais()->Objects(0)->Total, Decimal(35));
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(1)->Total, Decimal(5));
}

// Item 1 (F1, 10) carries a surcharge of 1 in currency. Item 2 (FS1, 20) carries a 10% discount,
// which is 2.
TEST_F(DocumentosVirtual, CancellingAnItemAdjustmentUndoesItsTotals)
{
    ativa();
    driver().AbreCupom();
    driver().VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("F1"), Decimal(1), Decimal(10),
                       Decimal(1), QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("A"), 0);
    driver().VendeItem(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("FS1"), Decimal(1), Decimal(20),
                       Decimal(10), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    EXPECT_EQ(driver().TotalAcrescimos(), Decimal(1));
    EXPECT_EQ(driver().TotalDescontosISSQN(), Decimal(2));
    // The grand total is 10 + 1 + 20 = 31: the surcharge adds to it, but the discount does not
    // take away from it.
    EXPECT_EQ(driver().GrandeTotal(), Decimal(31));

    // Item 1's surcharge is cancelled by its number. The call with 0 removes item 2's discount, as
    // the zeroed ISS discount total shows.
    driver().CancelaDescontoAcrescimoItem(1, QStringLiteral("A"));
    driver().CancelaDescontoAcrescimoItem(0, QStringLiteral("D"));
    EXPECT_EQ(driver().TotalAcrescimos(), Decimal());
    EXPECT_EQ(driver().TotalDescontosISSQN(), Decimal());
    // With both adjustments gone, every total falls back to the bare prices: 10 under F1
    // substitution and 20 under the FS1 ISS substitution.
    EXPECT_EQ(driver().GrandeTotal(), Decimal(30));
    EXPECT_EQ(driver().VendaBruta(), Decimal(30));
    EXPECT_EQ(driver().TotalSubstituicaoTributaria(), Decimal(10));
    EXPECT_EQ(driver().TotalSubstituicaoTributariaISSQN(), Decimal(20));
    EXPECT_EQ(driver().Subtotal(), Decimal(30));
    EXPECT_EQ(mensagemDe([&] { driver().CancelaDescontoAcrescimoItem(1, QString()); }),
              QStringLiteral("Item (001) não possui Desconto ou Acréscimo."));
    EXPECT_EQ(mensagemDe([&] { driver().CancelaDescontoAcrescimoItem(3, QString()); }),
              QStringLiteral("Item (003) fora da Faixa."));
    // Once the coupon is subtotalled, it is no longer in the selling state and adjustments can no
    // longer be undone.
    driver().SubtotalizaCupom(Decimal(), QString());
    EXPECT_EQ(mensagemDe([&] { driver().CancelaDescontoAcrescimoItem(1, QString()); }),
              QStringLiteral("O Estado nao é \"VENDA\""));
}

// A software printer whose hooks note what they receive, and can fail.
class GravadorVirtual : public TRURoECFVirtualClass
{
public:
    using TRURoECFVirtualClass::TRURoECFVirtualClass;
    // Records each hook call in order, so tests can compare the exact sequence.
    QStringList chamadas;
    bool falhaRelatorio = false;
    // The call is recorded before the optional throw, so a failed opening still shows that it was
    // attempted.
    void AbreRelatorioGerencialVirtual(int numero) override
    {
        chamadas << QStringLiteral("relatorio %1").arg(numero);
        if (falhaRelatorio)
            throw ERURoECFErro(QStringLiteral("Impressora sem papel"));
    }
    // Records the COO, the form index, the coupon subtotal and the linked value exactly as the
    // printer passes them.
    void AbreCupomVinculadoVirtual(const QString &coo, const TRURoECFFormaPagamento &forma, const QString &,
                                   const Decimal &subtotal, const Decimal &valor) override
    {
        chamadas << QStringLiteral("vinculado %1 %2 %3 %4").arg(coo, forma.Indice, subtotal.toString(), valor.toString());
    }
    void FechaRelatorioVirtual() override { chamadas << QStringLiteral("fecha"); }
};

class ComponenteGravador : public TRURoECFVirtual
{
public:
    // The static_cast in gravador() is valid only because this constructor always installs a
    // GravadorVirtual.
    ComponenteGravador() { m_driver = std::make_unique<GravadorVirtual>(this); }
    GravadorVirtual &gravador() { return static_cast<GravadorVirtual &>(*m_driver); }
};

class RelatoriosVirtual : public ::testing::Test
{
protected:
    // Agora is set before Zera and Ativar, so a newly created memory takes its day from this fixed
    // clock. The program folder is the temporary directory with a trailing slash.
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
        d().Agora = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); };
        d().Zera();
        d().Ativar();
    }
    // Clearing the program folder keeps the next test from writing into a deleted directory.
    void TearDown() override { kv::DefinePastaPrograma(QString()); }
    GravadorVirtual &d() { return componente.gravador(); }

    // pasta is declared before componente. Members are destroyed in reverse order, so the
    // component goes first and the directory is removed after it.
    QTemporaryDir pasta;
    ComponenteGravador componente;
};

TEST_F(RelatoriosVirtual, AManagerialReportCountsAndAFailedOneLeavesNothing)
{
    // One report raises GNF, GRG, CER and the COO, and increments the DIVERSOS counter.
    d().AbreRelatorioGerencial(0);
    EXPECT_EQ(d().Estado(), estRelatorio);
    EXPECT_EQ(mensagemDe([&] { d().AbreRelatorioGerencial(1); }), QStringLiteral("O Estado não é \"LIVRE\""));
    d().LinhaRelatorioGerencial(QStringLiteral("linha"), 0);
    d().FechaRelatorio();
    d().FechaRelatorio();  // nothing open: nothing happens
    EXPECT_EQ(d().chamadas, (QStringList{QStringLiteral("relatorio 0"), QStringLiteral("fecha")}));
    EXPECT_EQ(d().Estado(), estLivre);
    EXPECT_EQ(d().NumGNF(), QStringLiteral("000001"));
    EXPECT_EQ(d().NumGRG(), QStringLiteral("000001"));
    EXPECT_EQ(d().NumCER, 1);
    EXPECT_EQ(d().GetRelatoriosGerenciais()->Objects(0)->Contador, 1);
    EXPECT_EQ(d().NumCupom(), QStringLiteral("000001"));
    // Report numbers are shown with two digits in the refusal.
    EXPECT_EQ(mensagemDe([&] { d().AbreRelatorioGerencial(5); }), QStringLiteral("Relatório Gerencial 05 Inválido"));

    const QString arquivo = pasta.path() + QStringLiteral("/ruroecf001.ini");
    const QString salvo = lerArquivo(arquivo);
    // When the printing hook throws, its error reaches the caller unchanged, and the file, the
    // counters and the state all stay as they were before the attempt.
    d().falhaRelatorio = true;
    EXPECT_EQ(mensagemDe([&] { d().AbreRelatorioGerencial(1); }), QStringLiteral("Impressora sem papel"));
    EXPECT_EQ(lerArquivo(arquivo), salvo);
    EXPECT_EQ(d().NumGNF(), QStringLiteral("000001"));
    EXPECT_EQ(d().GetRelatoriosGerenciais()->Objects(0)->Contador, 1);
    EXPECT_EQ(d().Estado(), estLivre);

    // The Z starts the report counters again.
    d().falhaRelatorio = false;
    // The Z resets CER and the per-report counters but not GNF.
    d().ReducaoZ(QDateTime());
    EXPECT_EQ(d().NumCER, 0);
    EXPECT_EQ(d().GetRelatoriosGerenciais()->Objects(0)->Contador, 0);
    EXPECT_EQ(d().NumGNF(), QStringLiteral("000001"));
}

TEST_F(RelatoriosVirtual, ALinkedReceiptNeedsAFormTheLastCouponUsed)
{
    // A linked receipt can only follow a coupon, and no coupon has been printed yet.
    EXPECT_EQ(mensagemDe([&] { d().AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), QString(), Decimal(5)); }),
              QStringLiteral("Ultimo Documento não é Cupom"));
    QString cartao = QStringLiteral("CARTAO"), cheque = QStringLiteral("CHEQUE");
    // CARTAO and CHEQUE become forms 02 and 03, and both accept linked receipts.
    d().ProgramaFormaPagamento(cartao, true, QString());
    d().ProgramaFormaPagamento(cheque, true, QString());
    d().AbreCupom();
    // The coupon totals 30, paid with 10 in DINHEIRO and 20 with CARTAO.
    d().VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("F1"), Decimal(1), Decimal(30), Decimal(),
                  QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    d().SubtotalizaCupom(Decimal(), QString());
    d().EfetuaPagamento(QStringLiteral("01"), Decimal(10), QString(), false, 0);
    d().EfetuaPagamento(QStringLiteral("02"), Decimal(20), QString(), true, 0);
    d().FechaCupom(QString(), 0);

    struct Caso
    {
        const char *coo, *forma;
        QString erro;
    };
    // The refusals cover, in order: an empty COO, a form that does not exist, a form that forbids
    // linked receipts, and a form allowed but not used by the previous coupon.
    const Caso recusas[] = {
        {"", "02", QStringLiteral("COO inválido")},
        {"1", "09", QStringLiteral("Posição de Pagamento: 09 inválida")},
        {"1", "01", QStringLiteral("Forma de Pagamento: 01-DINHEIRO não permite Vinculado")},
        {"1", "03", QStringLiteral("Forma de Pagamento: CHEQUE não foi utilizada no Cupom anterior")},
    };
    for (const Caso &c : recusas)
        EXPECT_EQ(mensagemDe([&] {
                      d().AbreCupomVinculado(QString::fromLatin1(c.coo), QString::fromLatin1(c.forma), QString(),
                                             Decimal(5));
                  }),
                  c.erro)
            << c.forma;
    // " 12 " is trimmed and padded to 000012. The hook receives the previous coupon's subtotal of
    // 30 and the 20 linked to CARTAO.
    d().AbreCupomVinculado(QStringLiteral(" 12 "), QStringLiteral("02"), QString(), Decimal(20));
    EXPECT_EQ(d().Estado(), estRelatorio);
    d().LinhaCupomVinculado(QStringLiteral("via do cliente"));
    d().FechaRelatorio();
    EXPECT_EQ(d().chamadas, (QStringList{QStringLiteral("vinculado 000012 02 30 20"), QStringLiteral("fecha")}));
    // A linked receipt counts under GNF and CDC but not under GRG, and it takes a COO of its own.
    EXPECT_EQ(d().NumGNF(), QStringLiteral("000001"));
    EXPECT_EQ(d().NumCDC(), QStringLiteral("000001"));
    EXPECT_EQ(d().NumGRG(), QStringLiteral("000000"));
    EXPECT_EQ(d().NumCupom(), QStringLiteral("000002"));
    EXPECT_EQ(d().Cupom.Pagamentos.Count(), 2);  // the coupon model is kept
}

TEST_F(DocumentosVirtual, SummerTimeOperatorPAFAndTags)
{
    ativa();
    // With no argument the flag turns on, and the change is saved as HorarioVerao=1.
    driver().MudaHorarioVerao();
    EXPECT_TRUE(driver().HorarioVerao());
    EXPECT_TRUE(lerArquivo(arquivo()).contains(QStringLiteral("HorarioVerao=1")));
    driver().MudaHorarioVerao(true);
    EXPECT_TRUE(driver().HorarioVerao());
    // When the save throws, the flag is not changed in memory either, so memory and file stay in
    // agreement.
    driver().QuandoGravarArqINI = [](QStringList &, bool &) { throw ERURoECFErro(QStringLiteral("disco cheio")); };
    EXPECT_EQ(mensagemDe([&] { driver().MudaHorarioVerao(false); }), QStringLiteral("disco cheio"));
    EXPECT_TRUE(driver().HorarioVerao());
    driver().QuandoGravarArqINI = nullptr;

    // The operator appears in the file after the next command that saves.
    driver().IdentificaOperador(QStringLiteral("MARIA"));
    driver().MudaHorarioVerao(false);
    EXPECT_TRUE(lerArquivo(arquivo()).contains(QStringLiteral("Operador=MARIA")));
    struct Caso
    {
        const char *linha1, *linha2, *paf;
    };
    // PAF joins both lines with '|'. An empty line is dropped, along with its separator.
    const Caso casos[] = {{"PAF 1.0", "abc", "PAF 1.0|abc"}, {"", "abc", "abc"}, {"PAF 2", "", "PAF 2"}};
    for (const Caso &c : casos) {
        driver().IdentificaPAF(QString::fromLatin1(c.linha1), QString::fromLatin1(c.linha2));
        EXPECT_EQ(driver().PAF(), QString::fromLatin1(c.paf));
    }
    // A tag the printer does not know comes back unchanged. A block tag wraps its content between
    // an opening and a closing tag.
    EXPECT_EQ(driver().TraduzirTag(QStringLiteral("<n>")), QStringLiteral("<n>"));
    EXPECT_EQ(driver().TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("789")),
              QStringLiteral("<ean13>789</ean13>"));
}

} // namespace
} // namespace kv::test
