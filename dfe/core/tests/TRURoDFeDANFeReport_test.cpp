// The print-layout bases: the report base's folders and number formats, and
// the DANFE base's link to the NF-e component, print operations and texts.

#include "dfe/core/TRURoDFeDANFeReport.h"

#include "dfe/core/ComponenteNFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/ApoioDFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace kv::test;

// One product line of the test invoice; the det_* overrides of NotaDeTeste read these four texts
// by item index.
struct Item
{
    QString xProd, xPed, nItemPed, infAdProd;
};

// An invoice as the NF-e model will hand it over.
class NotaDeTeste : public kv::DocumentoNFe
{
public:
    int mod = 55;
    // dEmi supplies the year-month part of the sub-folders expected in SubPastaTest while the
    // component asks for folders by emission date.
    QDateTime dEmi = QDateTime(QDate(2024, 1, 5), QTime(9, 30));
    QString CNPJCPF = QStringLiteral("11222333000181");
    QString IE = QStringLiteral("110042490114");
    QString infCpl, infAdFisco;
    QList<kv::ObservacaoNFe> obsCont, obsFisco;
    QList<kv::ProcessoReferenciadoNFe> procRef;
    QList<Item> det;

    int ide_mod() const override { return mod; }
    QDateTime ide_dEmi() const override { return dEmi; }
    QString emit_CNPJCPF() const override { return CNPJCPF; }
    QString emit_IE() const override { return IE; }
    QString infAdic_infCpl() const override { return infCpl; }
    QString infAdic_infAdFisco() const override { return infAdFisco; }
    QList<kv::ObservacaoNFe> infAdic_obsCont() const override { return obsCont; }
    QList<kv::ObservacaoNFe> infAdic_obsFisco() const override { return obsFisco; }
    QList<kv::ProcessoReferenciadoNFe> infAdic_procRef() const override { return procRef; }
    // The cast turns the qsizetype count of the QList into the int the interface returns.
    int det_Count() const override { return static_cast<int>(det.size()); }
    // No bounds check here: the out-of-range indexes in ItemDescriptionWithItsDetails give empty
    // text only if the report compares the index with det_Count before it calls these.
    QString det_prod_xProd(int i) const override { return det.at(i).xProd; }
    QString det_prod_xPed(int i) const override { return det.at(i).xPed; }
    QString det_prod_nItemPed(int i) const override { return det.at(i).nItemPed; }
    QString det_infAdProd(int i) const override { return det.at(i).infAdProd; }
};

class NFeDeTeste : public kv::ComponenteNFe
{
public:
    using kv::ComponenteNFe::ComponenteNFe;
    // The report picks one of these by its IndiceImpressao; an empty vector means no invoice, so
    // no sub-folder is added to the PDF path.
    std::vector<NotaDeTeste> notas;
    bool porEmissao = true;

    int NotasFiscais_Count() const override { return static_cast<int>(notas.size()); }
    const kv::DocumentoNFe &NotasFiscais_NFe(int Index) const override
    {
        // vector::at throws std::out_of_range for a bad index; a negative Index becomes a huge
        // size_t and is caught the same way.
        return notas.at(static_cast<std::size_t>(Index));
    }
    // When false, SubPastaTest expects the month folder to come from today's date instead of the
    // invoice's emission date.
    bool EmissaoPathNFe() const override { return porEmissao; }
    // The model name "NFe" is the folder part used when an invoice's mod is 0.
    QString GetNomeModeloDFe() override { return QStringLiteral("NFe"); }
};

// ---------------------------------------------------------------- report base

TEST(TRURoDFeReport, DefaultsAndClampedSettings)
{
    TRURoDFeReport r;
    EXPECT_EQ(r.Sistema, QStringLiteral("Kelvora"));
    EXPECT_EQ(r.NumCopias(), 1);
    EXPECT_DOUBLE_EQ(r.MargemDireita(), 5.1);
    EXPECT_EQ(r.CasasDecimais()->GetName(), QStringLiteral("CasasDecimais"));
    EXPECT_EQ(r.ExpandeLogoMarcaConfig()->GetName(), QStringLiteral("ExpandeLogoMarcaConfig"));
    EXPECT_TRUE(r.ExpandeLogoMarcaConfig()->Esticar);

    // A negative count is not kept: the copies stay at 1, while a positive 3 is stored as given.
    r.SetNumCopias(-1);
    EXPECT_EQ(r.NumCopias(), 1);
    r.SetNumCopias(3);
    EXPECT_EQ(r.NumCopias(), 3);
    TCasasDecimais *c = r.CasasDecimais();
    // The setters bound their values: 7 for qCom becomes 4, 12 for vUnCom becomes 10, and -1 for
    // Aliquota becomes 0.
    c->SetqCom(7);
    c->SetvUnCom(12);
    c->SetAliquota(-1);
    EXPECT_EQ(c->qCom(), 4);
    EXPECT_EQ(c->vUnCom(), 10);
    EXPECT_EQ(c->Aliquota(), 0);
}

TEST(TRURoDFeReport, PdfFolderAndDocumentName)
{
    TRURoDFeReport r;
    // With no folder set, the PDF folder is the executable's folder plus "pdf/".
    EXPECT_EQ(r.GetPathPDF(), QCoreApplication::applicationDirPath() + QStringLiteral("/pdf/"));

    // The setter trims the spaces and splits off the file part: the folder keeps its trailing
    // slash, and "nota.pdf" becomes the document name.
    r.SetPathPDF(QStringLiteral(" /dados/pdf/nota.pdf "));
    EXPECT_EQ(r.GetPathPDF(), QStringLiteral("/dados/pdf/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota.pdf"));

    // A path without an extension counts as a folder only, so the name set before is kept.
    r.SetPathPDF(QStringLiteral("/dados/outra"));
    EXPECT_EQ(r.GetPathPDF(), QStringLiteral("/dados/outra/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota.pdf"));

    // ".pdf" is appended when the name lacks it, and a name that carries folders also moves the
    // PDF folder to them.
    r.SetNomeDocumento(QStringLiteral("nota"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota.pdf"));
    r.SetNomeDocumento(QStringLiteral("/dados/terceira/danfe"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    EXPECT_EQ(r.GetPathPDF(), QStringLiteral("/dados/terceira/"));
    r.SetNomeDocumento(QStringLiteral("  "));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf")) << "an empty name changes nothing";
}

TEST(TRURoDFeReport, NumbersInBrazilianFormWhateverTheLocale)
{
    // Another locale for Qt and for the C library must not leak into the texts.
    const QLocale antes;
    // Both the Qt default locale and the C LC_NUMERIC are changed, and both are restored at the
    // end; EXPECT rather than ASSERT lets the restore lines run even when a case fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::string cAntes = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C.UTF-8");

    TRURoDFeReport r;
    const struct
    {
        double valor;
        bool decimais;
        const char *esperado;
    } casos[] = {
        {1234.5, true, "1.234,50"}, {1234.5, false, "1.234,50"}, {3, false, "3"},     {3, true, "3,00"},
        {3.5, true, "3,50"},        {0.005, true, "0,00"},      {1234567, false, "1234567"}, {-2.25, false, "-2,25"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(r.FormatarQuantidade(c.valor, c.decimais), QString::fromLatin1(c.esperado)) << c.valor;

    TCasasDecimais *cd = r.CasasDecimais();
    // With zero places for qCom, 3.4 is rounded to "3" even though decimals were asked for.
    cd->SetqCom(0);
    EXPECT_EQ(r.FormatarQuantidade(3.4, true), QStringLiteral("3"));
    cd->SetvUnCom(10);
    // Ten places for vUnCom give ten digits after the comma: 1.5 becomes "1,5000000000".
    EXPECT_EQ(r.FormatarValorUnitario(1.5), QStringLiteral("1,5000000000"));
    cd->SetAliquota(1);
    EXPECT_EQ(r.FormatarAliquota(18), QStringLiteral("18,0"));

    // In mask mode the masks decide the form: ",0.000" gives grouping and three decimals, and an
    // empty aliquota mask still yields two decimals, so 7 becomes "7,00".
    cd->Formato = tdetMascara;
    cd->MaskqCom = QStringLiteral(",0.000");
    cd->MaskvUnCom = QStringLiteral("#,##0.0###");
    cd->MaskAliquota = QString();
    EXPECT_EQ(r.FormatarQuantidade(1234.5, true), QStringLiteral("1.234,500"));
    EXPECT_EQ(r.FormatarValorUnitario(9876.54321), QStringLiteral("9.876,5432"));
    EXPECT_EQ(r.FormatarAliquota(7), QStringLiteral("7,00"));

    std::setlocale(LC_NUMERIC, cAntes.c_str());
    QLocale::setDefault(antes);
}

// ---------------------------------------------------------------- DANFE base

TEST(TRURoDFeDANFeReport, LinksOnlyToTheNFeComponentBothWays)
{
    TRURoDFeDANFeReport danfe;
    TRURoDFe outro;
    // A component that is not the NF-e one is refused with this message, and the report stays
    // unlinked.
    EXPECT_EQ(mensagemDe([&] { danfe.SetRURoNFe(&outro); }), QStringLiteral("RURoDANFE.NFE deve ser do tipo TRURoNFe"));
    EXPECT_EQ(danfe.RURoNFe(), nullptr);
    // Unlinked, the line-break marker is "|"; once linked, it is the component's QuebradeLinha
    // setting.
    EXPECT_EQ(danfe.MarcadorQuebraLinha(), QStringLiteral("|"));

    NFeDeTeste nfe;
    nfe.Configuracoes()->WebServices()->QuebradeLinha = QStringLiteral(";");
    danfe.SetRURoNFe(&nfe);
    // The link runs both ways: setting the report's component also sets the component's DANFE.
    EXPECT_EQ(nfe.DANFE(), &danfe);
    EXPECT_EQ(danfe.MarcadorQuebraLinha(), QStringLiteral(";"));

    // The component takes another report: the first one lets go.
    TRURoDFeDANFeReport outroDanfe;
    nfe.SetDANFE(&outroDanfe);
    EXPECT_EQ(outroDanfe.RURoNFe(), &nfe);
    EXPECT_EQ(danfe.RURoNFe(), nullptr);

    {
        NFeDeTeste breve;
        outroDanfe.SetRURoNFe(&breve);
        // Linking the report to breve removes it from nfe, so a report belongs to at most one
        // component at a time.
        EXPECT_EQ(nfe.DANFE(), nullptr);
        EXPECT_EQ(breve.DANFE(), &outroDanfe);
    }
    EXPECT_EQ(outroDanfe.RURoNFe(), nullptr) << "a component that goes clears the report's link";

    auto relatorio = std::make_unique<TRURoDFeDANFeReport>();
    relatorio->SetRURoNFe(&nfe);
    // Destroying the report through reset is what has to clear nfe's DANFE link.
    relatorio.reset();
    EXPECT_EQ(nfe.DANFE(), nullptr) << "a report that goes clears the component's link";
}

// A layout that prints by recording what it was asked.
class LayoutDeTeste : public TRURoDFeDANFeReport
{
public:
    // Cancelada() is recorded at the moment ImprimirDANFE runs, which shows whether
    // ImprimirDANFECancelado raised the flag around the call.
    QList<bool> canceladaAoImprimir;
    bool falhar = false;
    // Only ImprimirDANFE is overridden; every other print operation keeps the base behaviour of
    // throwing.
    void ImprimirDANFE(TNFe * = nullptr) override
    {
        canceladaAoImprimir.append(Cancelada());
        if (falhar)
            throw ERURoNFeException(QStringLiteral("impressora sem papel"));
    }
};

TEST(TRURoDFeDANFeReport, PrintOperationsALayoutDoesNotImplement)
{
    TRURoDFeDANFeReport danfe;
    QByteArray bytes;
    QBuffer pdf(&bytes);
    // Each entry pairs the expected operation name with a call; the cancelled DANFE reports
    // "ImprimirDANFE" because it prints through that method, and the overloads with and without a
    // stream give the same message.
    const std::vector<std::pair<const char *, std::function<void()>>> operacoes = {
        {"ImprimirDANFE", [&] { danfe.ImprimirDANFE(); }},
        {"ImprimirDANFE", [&] { danfe.ImprimirDANFECancelado(); }},
        {"ImprimirDANFEResumido", [&] { danfe.ImprimirDANFEResumido(); }},
        {"ImprimirDANFEPDF", [&] { danfe.ImprimirDANFEPDF(); }},
        {"ImprimirDANFEPDF", [&] { danfe.ImprimirDANFEPDF(&pdf); }},
        {"ImprimirDANFEResumidoPDF", [&] { danfe.ImprimirDANFEResumidoPDF(); }},
        {"ImprimirDANFEResumidoPDF", [&] { danfe.ImprimirDANFEResumidoPDF(&pdf); }},
        {"ImprimirEVENTO", [&] { danfe.ImprimirEVENTO(); }},
        {"ImprimirEVENTOPDF", [&] { danfe.ImprimirEVENTOPDF(); }},
        {"ImprimirEVENTOPDF", [&] { danfe.ImprimirEVENTOPDF(&pdf); }},
        {"ImprimirINUTILIZACAO", [&] { danfe.ImprimirINUTILIZACAO(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { danfe.ImprimirINUTILIZACAOPDF(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { danfe.ImprimirINUTILIZACAOPDF(&pdf); }},
        {"ImprimirCupomVerde", [&] { danfe.ImprimirCupomVerde(); }},
    };
    for (const auto &[nome, operacao] : operacoes)
        EXPECT_EQ(mensagemDe(operacao), QString::fromLatin1(nome) + QStringLiteral(" não implementado em: TRURoDFeDANFeReport"));
    EXPECT_FALSE(danfe.Cancelada());

    LayoutDeTeste layout;
    EXPECT_EQ(mensagemDe([&] { layout.ImprimirDANFEPDF(); }),
              QStringLiteral("ImprimirDANFEPDF não implementado em: LayoutDeTeste"));
    // Cancelled first, then plain, so the recorded flags must read true, then false.
    layout.ImprimirDANFECancelado();
    layout.ImprimirDANFE();
    EXPECT_EQ(layout.canceladaAoImprimir, QList<bool>({true, false}));
    layout.falhar = true;
    // The layout's own exception passes through ImprimirDANFECancelado unchanged.
    EXPECT_EQ(mensagemDe([&] { layout.ImprimirDANFECancelado(); }), QStringLiteral("impressora sem papel"));
    EXPECT_FALSE(layout.Cancelada()) << "the flag goes off also when printing fails";
}

class SubPastaTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    NFeDeTeste nfe;
    TRURoDFeDANFeReport danfe;

    void SetUp() override
    {
        // Folders by CNPJ and by month with the model literal are switched on, and
        // UsaSeparadorPathPDF makes GetPathPDF append them for the invoice being printed.
        TArquivosConf *a = nfe.Configuracoes()->Arquivos();
        a->SepararPorCNPJ = true;
        a->SetSepararPorMes(true);
        a->AdicionarLiteral = true;
        danfe.SetRURoNFe(&nfe);
        danfe.UsaSeparadorPathPDF = true;
        danfe.SetPathPDF(dir.filePath(QStringLiteral("pdf")));
    }
    // The base PDF folder as the tests expect it, with its trailing slash.
    QString pdf() const { return dir.filePath(QStringLiteral("pdf/")); }
};

TEST_F(SubPastaTest, FolderOfTheInvoiceBeingPrinted)
{
    EXPECT_EQ(danfe.GetPathPDF(), pdf()) << "no invoice, no sub-folder";

    nfe.notas.resize(2);
    // The first invoice keeps its defaults and gives CNPJ/yyyyMM/NFe; the second, of model 65 and
    // another CNPJ, gives the NFCe literal.
    nfe.notas[1].mod = 65;
    nfe.notas[1].CNPJCPF = QStringLiteral("99888777000166");
    EXPECT_EQ(danfe.GetPathPDF(), pdf() + QStringLiteral("11222333000181/202401/NFe/"));
    // IndiceImpressao chooses which of the component's invoices the folder is built for.
    danfe.IndiceImpressao = 1;
    EXPECT_EQ(danfe.GetPathPDF(), pdf() + QStringLiteral("99888777000166/202401/NFCe/"));

    // A model of 0 takes the component's; without literals no literal part.
    nfe.notas[1].mod = 0;
    // With the ordering list cleared and SepararPorModelo on, the parts come as CNPJ, then model,
    // then month.
    nfe.Configuracoes()->Arquivos()->OrdenacaoPath.Clear();
    nfe.Configuracoes()->Arquivos()->AdicionarLiteral = false;
    nfe.Configuracoes()->Arquivos()->SepararPorModelo = true;
    EXPECT_EQ(danfe.GetPathPDF(), pdf() + QStringLiteral("99888777000166/NFe/202401/"));

    // Folders by today's date when the settings do not ask for the emission date.
    nfe.porEmissao = false;
    EXPECT_EQ(danfe.GetPathPDF(), pdf() + QStringLiteral("99888777000166/NFe/") +
                                      QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QLatin1Char('/'));
}

TEST_F(SubPastaTest, StandInComponentIsNotBuiltYet)
{
    kv::ComponenteNFe standIn;
    // A ComponenteNFe whose members are not overridden throws "TRURoNFe: not built yet" as soon as
    // the path asks it for invoices.
    danfe.SetRURoNFe(&standIn);
    EXPECT_EQ(mensagemDe([&] { danfe.GetPathPDF(); }), QStringLiteral("TRURoNFe: not built yet"));
}

class TextosTest : public ::testing::Test
{
protected:
    NFeDeTeste nfe;
    TRURoDFeDANFeReport danfe;
    // The text methods take the invoice as an argument, so this note is kept apart from nfe.notas.
    NotaDeTeste nota;

    void SetUp() override
    {
        danfe.SetRURoNFe(&nfe);
        // The first item carries outer spaces and the "|" marker in its details; the second has no
        // order, item number or details.
        nota.det = {{QStringLiteral("CAFE TORRADO 500G"), QStringLiteral("PED-77"), QStringLiteral("3"),
                     QStringLiteral(" Lote 12|Validade 12/2025 ")},
                    {QStringLiteral("ACUCAR 1KG"), QString(), QString(), QString()}};
    }
};

TEST_F(TextosTest, ItemGridTexts)
{
    // Details are joined by CR LF by default, and by " - " when QuebraLinhaEmDetalhamentos is off.
    EXPECT_EQ(danfe.TextoQuebraDeLinha(), QStringLiteral("\r\n"));
    danfe.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(danfe.TextoQuebraDeLinha(), QStringLiteral(" - "));
    danfe.QuebraLinhaEmDetalhamentos = true;

    const struct
    {
        bool ean;
        const char *cEAN;
        const char *esperado;
    } codigos[] = {
        {false, "7891234567895", "P-01"}, {true, " 7891234567895 ", "7891234567895"},
        {true, "SEM GTIN", "P-01"},       {true, "", "P-01"},
    };
    for (const auto &c : codigos) {
        danfe.ImprimeCodigoEan = c.ean;
        EXPECT_EQ(danfe.TextoCodigo(QString::fromLatin1(c.cEAN), QStringLiteral(" P-01 ")), QString::fromLatin1(c.esperado));
    }

    EXPECT_EQ(danfe.TextoNomeImpresso(QStringLiteral("Empresa Ltda"), QStringLiteral("Loja")), QStringLiteral("Empresa Ltda"));
    danfe.ImprimeNomeFantasia = true;
    // The trade name replaces the company name only when ImprimeNomeFantasia is on and the trade
    // name is not empty.
    EXPECT_EQ(danfe.TextoNomeImpresso(QStringLiteral("Empresa Ltda"), QStringLiteral("Loja")), QStringLiteral("Loja"));
    EXPECT_EQ(danfe.TextoNomeImpresso(QStringLiteral("Empresa Ltda"), QString()), QStringLiteral("Empresa Ltda"));

    // Both units are trimmed and joined by the line break; a blank second unit is dropped along
    // with its break.
    EXPECT_EQ(danfe.TextoUnidades(QStringLiteral(" CX "), QStringLiteral(" UN ")), QStringLiteral("CX\r\nUN"));
    EXPECT_EQ(danfe.TextoUnidades(QStringLiteral("CX"), QStringLiteral(" ")), QStringLiteral("CX"));
    // Quantities take two decimals and a zero second value is dropped; 0.875 rounds to "0,88".
    EXPECT_EQ(danfe.TextoQuantidades(2, 24), QStringLiteral("2,00\r\n24,00"));
    EXPECT_EQ(danfe.TextoQuantidades(1500, 0), QStringLiteral("1.500,00"));
    EXPECT_EQ(danfe.TextoValoresUnitarios(10.5, 0.875), QStringLiteral("10,50\r\n0,88"));
    EXPECT_EQ(danfe.TextoValoresUnitarios(10.5, 0), QStringLiteral("10,50"));

    // Fourteen digits are formatted as a CNPJ and eleven as a CPF, each with a leading space and
    // label.
    EXPECT_EQ(danfe.TextoCNPJCPF(QStringLiteral("11222333000181")), QStringLiteral(" CNPJ: 11.222.333/0001-81"));
    EXPECT_EQ(danfe.TextoCNPJCPF(QStringLiteral("12345678909")), QStringLiteral(" CPF: 123.456.789-09"));
    EXPECT_EQ(danfe.TextoCNPJCPF(QString()), QString());

    EXPECT_EQ(danfe.TextoVProd(kv::DecimalFixo(1234), kv::DecimalFixo::deBruto(345600)), QStringLiteral("1.234,00"));
    danfe.ImprimeTotalLiquido = true;
    // deBruto(345600) is 34.56 here, so the net total is 1234 - 34.56 = 1199.44, printed only when
    // ImprimeTotalLiquido is on.
    EXPECT_EQ(danfe.TextoVProd(kv::DecimalFixo(1234), kv::DecimalFixo::deBruto(345600)), QStringLiteral("1.199,44"));
    EXPECT_EQ(danfe.TextoVTribItem(kv::DecimalFixo::deBruto(123456)), QStringLiteral("0,00"));
    danfe.ExibeTotalTributosItem = true;
    // deBruto(123456) is 12.3456, which prints as "12,35" only once ExibeTotalTributosItem is on;
    // before that the text is "0,00".
    EXPECT_EQ(danfe.TextoVTribItem(kv::DecimalFixo::deBruto(123456)), QStringLiteral("12,35"));
}

TEST_F(TextosTest, CstOrCsosnByTheIssuersRegime)
{
    const struct
    {
        int crt;
        TCSTIcms cst;
        const char *esperado;
    } casos[] = {
        {3, cst00, "00"}, {2, cst60, "60"}, {1, cst00, "102"}, {4, cst00, "102"},
        {1, cst61, "61"}, {4, cst02, "02"}, {1, cst15, "15"},  {1, cst53, "53"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(danfe.TextoCst(c.crt, csosn102, c.cst), QString::fromLatin1(c.esperado)) << c.crt << " " << c.esperado;
}

TEST_F(TextosTest, AdditionalInformationBox)
{
    nota.infCpl = QStringLiteral("Pedido 77\r\n");
    // Trailing CR LF is trimmed from infCpl, and "|" is added only when fisco text follows.
    EXPECT_EQ(danfe.TextoInfCpl(nota), QStringLiteral("Pedido 77")) << "nothing follows: no marker";
    nota.infAdFisco = QStringLiteral("Fisco");
    EXPECT_EQ(danfe.TextoInfCpl(nota), QStringLiteral("Pedido 77|"));
    nota.infCpl = QStringLiteral("Pedido 77|");
    EXPECT_EQ(danfe.TextoInfCpl(nota), QStringLiteral("Pedido 77|")) << "never two markers";
    EXPECT_EQ(danfe.TextoInfAdFisco(nota), QStringLiteral("Fisco"));

    EXPECT_EQ(danfe.TextoInfContr(nota), QString());
    nota.obsCont = {{QStringLiteral("Vendedor"), QStringLiteral("Ana")}, {QStringLiteral("Rota"), QStringLiteral("12")}};
    // Each observation prints as "field: text|", and the whole list ends in "| "; ImprimeInfContr
    // off empties it.
    EXPECT_EQ(danfe.TextoInfContr(nota), QStringLiteral("Vendedor: Ana|Rota: 12| "));
    danfe.ImprimeInfContr = false;
    EXPECT_EQ(danfe.TextoInfContr(nota), QString());
    nota.obsFisco = {{QStringLiteral("Regime"), QStringLiteral("Especial")}};
    EXPECT_EQ(danfe.TextoObsFisco(nota), QStringLiteral("Regime: Especial| "));

    EXPECT_EQ(danfe.TextoProcReferenciado(nota), QString());
    nota.procRef = {{QStringLiteral("111"), QStringLiteral("SEFAZ")}, {QStringLiteral("222"), QStringLiteral("JUSTIÇA FEDERAL")}};
    EXPECT_EQ(danfe.TextoProcReferenciado(nota),
              QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 222 - ORIGEM: JUSTIÇA FEDERAL| "));
}

TEST_F(TextosTest, ItemDescriptionWithItsDetails)
{
    // The details are trimmed, each "|" becomes CR LF, and one CR LF is put in front to set them
    // under the product name.
    EXPECT_EQ(danfe.TextoInfAdProduto(nota, 0), QStringLiteral("\r\nLote 12\r\nValidade 12/2025"));
    nfe.Configuracoes()->WebServices()->QuebradeLinha = QStringLiteral("<br>");
    nota.det[0].infAdProd = QStringLiteral("Lote 12<BR>Validade");
    // The marker comes from the component's QuebradeLinha setting and is matched regardless of
    // case.
    EXPECT_EQ(danfe.TextoInfAdProduto(nota, 0), QStringLiteral("\r\nLote 12\r\nValidade")) << "the marker ignores case";
    EXPECT_EQ(danfe.TextoInfAdProduto(nota, 1), QString());
    EXPECT_EQ(danfe.TextoInfAdProduto(nota, 2), QString());
    // infSeparadamente keeps the details out of the description; infDescricao puts them back.
    danfe.ExibeInforAdicProduto = infSeparadamente;
    EXPECT_EQ(danfe.TextoInfAdProduto(nota, 0), QString());
    danfe.ExibeInforAdicProduto = infDescricao;

    EXPECT_EQ(danfe.TextoPedidoItem(nota, 0), QString());
    danfe.ImprimeXPedNItemPed = true;
    danfe.QuebraLinhaEmDetalhamentos = false;
    // Order and item number are printed only when ImprimeXPedNItemPed is on; an item without an
    // order gives empty text.
    EXPECT_EQ(danfe.TextoPedidoItem(nota, 0), QStringLiteral(" - N.Pedido = PED-77  N.Item = 3"));
    EXPECT_EQ(danfe.TextoPedidoItem(nota, 1), QString());

    EXPECT_EQ(danfe.TextoDescricaoProduto(nota, 0),
              QStringLiteral("CAFE TORRADO 500G - Lote 12 - Validade - N.Pedido = PED-77  N.Item = 3"));
    EXPECT_EQ(danfe.TextoDescricaoProduto(nota, 1), QStringLiteral("ACUCAR 1KG"));
    EXPECT_EQ(danfe.TextoDescricaoProduto(nota, -1), QString());
    EXPECT_EQ(danfe.TextoDescricaoProduto(nota, 5), QString());
}

} // namespace
