/*
 * The dialog where one purchase-order line is entered or edited. A load comes either from the
 * current record of the supplier's product list (CarregarDaLista) or from an order line
 * (CarregarDaLinha). FormShow then rebuilds the per-package purchase value and every derived
 * figure. The constructor lays out all edits in code and ties each cost row to a TPercValorEdits
 * that calls back RecalcularCustos. That method turns the screen into a kv::ItemPedido and fills
 * the cost, comparison and price-simulation boxes. The "Incluir" button checks the entry, writes
 * it through kv::GravarItem, clears the screen, reports the product through OnItemGravado and
 * closes.
 */
#include "purchasing/orders/TFormPedCompraIncluiPCI.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "purchasing/orders/TDMPC.h"
#include "sales/pricing/DialogoPreco.h"
#include "sales/pricing/TPercValorEdits.h"
#include "sales/pricing/TPoliticaPreco.h"

#include <QVariantList>

namespace incluipci {

using kv::Decimal;

// Row labels of the eight cost lines, indexed by the kv cost constants, so their order must follow
// those constants; the leading sign is display text only.
const char *const kRotulosCusto[] = {"+Frete",         "+IPI",      "+Substituição", "+Outras Desp.",
                                     "+Desp. Forn.",   "-Desconto", "-Cred ICMS",    "-Cred Pis/Cofins"};

// Name suffixes of the three edits of each cost row, in the same index order as kRotulosCusto, so
// the arrays must stay the same length and order.
const char *const kNomesCusto[] = {"Frete", "IPI", "ST", "OutrasDesp", "DespForn", "Desc", "CredICMS", "CredPisCofins"};

// The two colours given to mostraDiferenca for the cost and price comparisons;
// kv::MostrarDiferenca picks which one a difference gets.
constexpr TColor kVermelho = 0x0000FF;
constexpr TColor kVerde = 0x008000;

Decimal valor(const kv::EditBase *e)
{
    return TextoParaValor(e->Text());
}

// The figure with the screen's mask, halves to even at its decimals.
void mostra(kv::EditBase *e, const Decimal &v, int casas)
{
    // Any count of decimals other than 0 or 2 gets the four-decimal mask. Rounding to even: 2.345
    // at two decimals shows 2,34 and 2.355 shows 2,36.
    const char16_t *mascara = casas == 0 ? u"#,##0" : casas == 2 ? u"#,##0.00" : u"#,##0.0000";
    e->SetText(v.round(casas, kv::Rounding::HalfEven).format(mascara));
}

// A multiplier that is not positive counts as 1.
Decimal multiplicador(const kv::EditBase *mult)
{
    // Used as the divisor in SairVlCompraForn, so an empty, zero or negative "Mult" divides by 1
    // instead of 0; with mult 0 the package value equals the supplier value.
    const Decimal m = valor(mult);
    return m.sign() > 0 ? m : Decimal(1);
}

// Boxes are read-only unless told otherwise, and only editable ones get the shared enter/leave
// highlighting. Handlers that later replace OnEnter/OnExit must call EntraCampo/SaiCampo
// themselves.
TEdit *caixa(QWidget *pai, const QString &nome, int x, int y, int largura, bool leitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    if (!leitura) {
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    return e;
}

// Every label gets the same 110×16 box; only its position varies.
void rotulo(QWidget *pai, const QString &texto, int x, int y)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y, 110, 16);
}

// Digits, comma, Backspace and Enter only.
void soValor(kv::EditBase *e)
{
    // Any other key is replaced by a null character, so a minus sign or a dot cannot be typed into
    // the filtered edits.
    e->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
}

// Field names are passed as Latin-1 literals; both helpers read the dataset's current record.
QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString();
}

Decimal numero(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

} // namespace incluipci

using incluipci::mostra;
using incluipci::valor;

// The form keeps a reference to the data module, which must outlive it; GravarItem and both
// product queries go through it and its Empresa().
TFormPedCompraIncluiPCI::TFormPedCompraIncluiPCI(TDMPC &dm, QWidget *parent) : TForm(parent), m_dm(dm)
{
    using incluipci::caixa;
    using incluipci::rotulo;
    SetName(QStringLiteral("FormPedCompraIncluiPCI"));
    SetCaption(QStringLiteral("Incluir Item no Pedido"));
    setWindowFlag(Qt::Window);
    // Key preview lets FormKeyDown see Escape and the arrow keys before the focused edit does.
    SetKeyPreview(true);
    resize(980, 620);

    GroupProduto = new TGroupBox(this, QStringLiteral("Produto"));
    GroupProduto->SetBounds(8, 4, 964, 96);
    rotulo(GroupProduto, QStringLiteral("Código"), 8, 16);
    EditProCod = caixa(GroupProduto, QStringLiteral("EditProCod"), 8, 32, 70);
    rotulo(GroupProduto, QStringLiteral("Descrição"), 84, 16);
    EditProDes = caixa(GroupProduto, QStringLiteral("EditProDes"), 84, 32, 300);
    rotulo(GroupProduto, QStringLiteral("Embalagem"), 390, 16);
    EditUveDes = caixa(GroupProduto, QStringLiteral("EditUveDes"), 390, 32, 200);
    // Hidden holder of the packaging code, read back by Item() as item.embalagem.
    EditUveCod = caixa(GroupProduto, QStringLiteral("EditUveCod"), 0, 0, 10);
    EditUveCod->SetVisible(false);
    rotulo(GroupProduto, QStringLiteral("Código do Fornecedor"), 596, 16);
    EditCodProForn = caixa(GroupProduto, QStringLiteral("EditCodProForn"), 596, 32, 130);
    rotulo(GroupProduto, QStringLiteral("UN"), 732, 16);
    EditUN = caixa(GroupProduto, QStringLiteral("EditUN"), 732, 32, 50);
    rotulo(GroupProduto, QStringLiteral("Mult"), 788, 16);
    EditMult = caixa(GroupProduto, QStringLiteral("EditMult"), 788, 32, 60);
    rotulo(GroupProduto, QStringLiteral("NCM"), 8, 56);
    EditNCM = caixa(GroupProduto, QStringLiteral("EditNCM"), 8, 70, 90);
    rotulo(GroupProduto, QStringLiteral("Tributação"), 104, 56);
    EditGTCod = caixa(GroupProduto, QStringLiteral("EditGTCod"), 104, 70, 50);
    EditGTDes = caixa(GroupProduto, QStringLiteral("EditGTDes"), 158, 70, 226);
    rotulo(GroupProduto, QStringLiteral("Alíq."), 390, 56);
    EditAliq = caixa(GroupProduto, QStringLiteral("EditAliq"), 390, 70, 60);
    rotulo(GroupProduto, QStringLiteral("CST"), 456, 56);
    EditCST = caixa(GroupProduto, QStringLiteral("EditCST"), 456, 70, 50);
    rotulo(GroupProduto, QStringLiteral("(%) Redução"), 512, 56);
    EditReducao = caixa(GroupProduto, QStringLiteral("EditReducao"), 512, 70, 80);

    GroupUltimaEntrada = new TGroupBox(this, QStringLiteral("Última Entrada"));
    GroupUltimaEntrada->SetBounds(8, 104, 964, 52);
    // Each pair points at the member to fill, so the loop creates the edit and stores it through
    // the pointer; the four boxes sit 160 pixels apart.
    const std::pair<TEdit **, const char *> ultima[] = {{&EditUltData, "Data"}, {&EditUltQtde, "Qtde"},
                                                        {&EditUltValor, "Valor"}, {&EditUltCusto, "Custo de Compra"}};
    for (int i = 0; i < 4; ++i) {
        rotulo(GroupUltimaEntrada, QString::fromUtf8(ultima[i].second), 8 + 160 * i, 14);
        *ultima[i].first = caixa(GroupUltimaEntrada, QStringLiteral("EditUlt%1").arg(i), 8 + 160 * i, 28, 110);
    }

    GroupCustos = new TGroupBox(this, QStringLiteral("Custos"));
    GroupCustos->SetBounds(8, 160, 420, 340);
    rotulo(GroupCustos, QStringLiteral("%"), 140, 14);
    rotulo(GroupCustos, QStringLiteral("R$ (Fornec)"), 220, 14);
    rotulo(GroupCustos, QStringLiteral("R$ (Embal.)"), 320, 14);
    int y = 30;
    rotulo(GroupCustos, QStringLiteral("Valor Compra"), 8, y + 3);
    EditVlCompraForn = caixa(GroupCustos, QStringLiteral("EditVlCompraForn"), 220, y, 94, false);
    EditVlCompraEmb = caixa(GroupCustos, QStringLiteral("EditVlCompraEmb"), 320, y, 94, false);
    // The lambda captures y by reference and moves it down 24 pixels before each row, so the rows
    // stack in the order they are built; c indexes the three parallel edit arrays.
    const auto linhaCusto = [&](int c) {
        y += 24;
        rotulo(GroupCustos, QString::fromUtf8(incluipci::kRotulosCusto[c]), 8, y + 3);
        const QString nome = QString::fromLatin1(incluipci::kNomesCusto[c]);
        EditPerc[size_t(c)] = caixa(GroupCustos, QStringLiteral("EditPerc") + nome, 140, y, 74, false);
        EditVlForn[size_t(c)] = caixa(GroupCustos, QStringLiteral("EditVlForn") + nome, 220, y, 94, false);
        EditVlEmb[size_t(c)] = caixa(GroupCustos, QStringLiteral("EditVlEmb") + nome, 320, y, 94, false);
    };
    // The lines from Frete to Desconto come first, then the ICMS-credit checkbox, then the two
    // credit lines. This relies on the credit constants following Desconto in the kv numbering.
    for (int c = kv::Frete; c <= kv::Desconto; ++c)
        linhaCusto(c);
    y += 24;
    rotulo(GroupCustos, QStringLiteral("Custo Compra"), 8, y + 3);
    EditCustoCompraForn = caixa(GroupCustos, QStringLiteral("EditCustoCompraForn"), 220, y, 94);
    EditCustoCompraEmb = caixa(GroupCustos, QStringLiteral("EditCustoCompraEmb"), 320, y, 94);
    y += 24;
    cbAproveitaCredICMS = new TCheckBox(GroupCustos, QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCredICMS->SetName(QStringLiteral("cbAproveitaCredICMS"));
    cbAproveitaCredICMS->SetBounds(8, y, 200, 20);
    for (int c = kv::CredICMS; c <= kv::CredPisCofins; ++c)
        linhaCusto(c);
    y += 24;
    rotulo(GroupCustos, QStringLiteral("Custo Contabil"), 8, y + 3);
    EditCustoContabilForn = caixa(GroupCustos, QStringLiteral("EditCustoContabilForn"), 220, y, 94);
    EditCustoContabilEmb = caixa(GroupCustos, QStringLiteral("EditCustoContabilEmb"), 320, y, 94);

    GroupSimulacao = new TGroupBox(this, QStringLiteral("Simulação"));
    GroupSimulacao->SetBounds(436, 160, 536, 170);
    // Twelve boxes in a 4-column grid. Box i goes to x = 8 + 130·(i % 4) and y = 16 + 40·(i / 4);
    // for example, i = 5 ("Marg. Atual") lands at x 138, y 56.
    const std::pair<TEdit **, const char *> simulacao[] = {
        {&EditPMZCompra, "PMZ Compra"},     {&EditPMZAtual, "PMZ Atual"},     {&EditPMZDif, "(%) Dif."},
        {&EditSTP, "STP"},                  {&EditMargCompra, "Marg. Compra"}, {&EditMargAtual, "Marg. Atual"},
        {&EditMargDif, "(%) Dif."},         {&EditMargIdeal, "Marg. Ideal"},  {&EditPrecoCompra, "Preço Compra"},
        {&EditPrecoAtual, "Preço Atual"},   {&EditPrecoDif, "(%) Dif."},      {&EditPrecoIdeal, "Preço Ideal"}};
    for (int i = 0; i < 12; ++i) {
        const int x = 8 + 130 * (i % 4), ys = 16 + 40 * (i / 4);
        rotulo(GroupSimulacao, QString::fromUtf8(simulacao[i].second), x, ys);
        *simulacao[i].first = caixa(GroupSimulacao, QStringLiteral("EditSimulacao%1").arg(i), x, ys + 14, 110);
    }
    rotulo(GroupSimulacao, QStringLiteral("Livro"), 8, 136);
    EditLivroCod = caixa(GroupSimulacao, QStringLiteral("EditLivroCod"), 60, 134, 50);
    EditLivroDes = caixa(GroupSimulacao, QStringLiteral("EditLivroDes"), 114, 134, 300);

    GroupComparativo = new TGroupBox(this, QStringLiteral("Comparativo"));
    GroupComparativo->SetBounds(436, 334, 536, 100);
    const std::pair<TEdit **, const char *> comparativo[] = {
        {&EditCompCustoCompra, "Custo Compra"},     {&EditCompCustoCompraAtual, "Custo Atual"},
        {&EditCompCustoCompraDif, "(%) Dif."},      {&EditCompCustoContabil, "Custo Contábil"},
        {&EditCompCustoContabilAtual, "Custo Atual"}, {&EditCompCustoContabilDif, "(%) Dif."}};
    // Six boxes in three columns of 170 pixels and two rows.
    for (int i = 0; i < 6; ++i) {
        const int x = 8 + 170 * (i % 3), yc = 16 + 40 * (i / 3);
        rotulo(GroupComparativo, QString::fromUtf8(comparativo[i].second), x, yc);
        *comparativo[i].first = caixa(GroupComparativo, QStringLiteral("EditComparativo%1").arg(i), x, yc + 14, 120);
    }

    GroupEstoque = new TGroupBox(this, QStringLiteral("Estoque"));
    GroupEstoque->SetBounds(436, 438, 536, 62);
    const std::pair<TEdit **, const char *> estoque[] = {
        {&EditEstFisico, "Físico"}, {&EditEstDias, "Dias"}, {&EditEstIdeal, "Ideal"}, {&EditEstSugestao, "Sugestao"}};
    for (int i = 0; i < 4; ++i) {
        rotulo(GroupEstoque, QString::fromUtf8(estoque[i].second), 8 + 130 * i, 14);
        *estoque[i].first = caixa(GroupEstoque, QStringLiteral("EditEstoque%1").arg(i), 8 + 130 * i, 28, 110);
    }

    rotulo(this, QStringLiteral("Quantidade"), 8, 508);
    EditQuantidade = caixa(this, QStringLiteral("EditQuantidade"), 8, 524, 100, false);
    rotulo(this, QStringLiteral("Qtde. Unit."), 116, 508);
    EditQtdeUnit = caixa(this, QStringLiteral("EditQtdeUnit"), 116, 524, 100);
    bbIncluir = new TBitBtn(this, QStringLiteral("&Incluir"));
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetBounds(760, 560, 100, 30);
    bbCancelar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->SetBounds(870, 560, 100, 30);

    // Only these six edits get the digit filter; the other percentage and value boxes of the cost
    // rows accept any key.
    for (kv::EditBase *e : {static_cast<kv::EditBase *>(EditVlCompraForn), static_cast<kv::EditBase *>(EditVlCompraEmb),
                            static_cast<kv::EditBase *>(EditQuantidade), static_cast<kv::EditBase *>(EditQtdeUnit),
                            static_cast<kv::EditBase *>(EditPerc[kv::CredICMS]),
                            static_cast<kv::EditBase *>(EditVlEmb[kv::CredICMS])})
        incluipci::soValor(e);
    // Each cost row links its percentage, package value and supplier value with the two
    // purchase-value edits, and is handed RecalcularCustos to call back.
    for (int c = 0; c < kv::NumCustosItem; ++c)
        m_custos[size_t(c)] = std::make_unique<TPercValorEdits>(EditPerc[size_t(c)], EditVlEmb[size_t(c)],
                                                                EditVlForn[size_t(c)], EditVlCompraEmb,
                                                                EditVlCompraForn, [this] { RecalcularCustos(); });
    // This replaces the OnExit set by caixa, so SaiCampo is called here to keep the leave-field
    // behaviour before the value conversion.
    EditVlCompraForn->OnExit = [this](TObject *s) {
        SaiCampo(s);
        SairVlCompraForn();
    };
    EditVlCompraEmb->OnExit = [this](TObject *s) {
        SaiCampo(s);
        SairVlCompraEmb();
    };
    // The text on entry is kept so QuantidadeAlterada can ignore key releases that leave the
    // quantity unchanged, such as arrow keys.
    EditQuantidade->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_quantidadeEntrada = EditQuantidade->Text();
    };
    // Runs on every key release, so the unit quantity follows the typing.
    EditQuantidade->OnKeyUp = [this](TObject *, quint16 &, TShiftState) { QuantidadeAlterada(); };
    // Values are rebuilt before costs so the cost totals read the cost-row values derived from the
    // new figures.
    EditQuantidade->OnExit = [this](TObject *s) {
        SaiCampo(s);
        RecalcularValores();
        RecalcularCustos();
    };
    // Unchecking disables the three ICMS-credit boxes; the cost is recomputed with the new flag
    // either way.
    cbAproveitaCredICMS->OnClick = [this](TObject *) {
        const bool ativo = cbAproveitaCredICMS->Checked();
        for (TEdit *e : {EditPerc[kv::CredICMS], EditVlForn[kv::CredICMS], EditVlEmb[kv::CredICMS]})
            e->SetEnabled(ativo);
        RecalcularCustos();
    };
    bbIncluir->OnClick = [this](TObject *s) { bbIncluirItemClick(s); };
    bbCancelar->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *, TCloseAction &) { EditVlCompraEmb->Clear(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormPedCompraIncluiPCI::~TFormPedCompraIncluiPCI() = default;

// Clears every figure, tax, simulation, comparison and stock box and all cost rows. It leaves the
// product identity, supplier code, unit, multiplier and last-entry boxes, which CarregarDaLista
// overwrites.
void TFormPedCompraIncluiPCI::LimparCampos()
{
    for (TEdit *e : {EditQtdeUnit, EditQuantidade, EditVlCompraForn, EditVlCompraEmb, EditCustoCompraForn,
                     EditCustoCompraEmb, EditCustoContabilForn, EditCustoContabilEmb, EditNCM, EditGTCod, EditGTDes,
                     EditAliq, EditCST, EditReducao, EditLivroCod, EditLivroDes, EditPMZCompra, EditPMZAtual,
                     EditPMZDif, EditSTP, EditMargCompra, EditMargAtual, EditMargDif, EditMargIdeal, EditPrecoCompra,
                     EditPrecoAtual, EditPrecoDif, EditPrecoIdeal, EditCompCustoCompra, EditCompCustoCompraAtual,
                     EditCompCustoCompraDif, EditCompCustoContabil, EditCompCustoContabilAtual,
                     EditCompCustoContabilDif, EditEstFisico, EditEstDias, EditEstIdeal, EditEstSugestao})
        e->Clear();
    for (int c = 0; c < kv::NumCustosItem; ++c)
        for (TEdit *e : {EditPerc[size_t(c)], EditVlForn[size_t(c)], EditVlEmb[size_t(c)]})
            e->Clear();
}

// Fills the form from the list's current record. When noPedido is set, the product is already on
// the order, so it stops after the product data. No suggested quantity, purchase value or
// PIS/COFINS credit is proposed in that case.
void TFormPedCompraIncluiPCI::CarregarDaLista(const TDataSet &lista, bool noPedido, int operacao)
{
    using incluipci::numero;
    using incluipci::texto;
    LimparCampos();
    const int produto = lista.FieldByName(QStringLiteral("est_pro_cod"))->AsInteger();
    EditProCod->SetText(QString::number(produto));
    EditProDes->SetText(texto(lista, "est_pro_des"));
    EditUveCod->SetText(texto(lista, "est_uve_cod"));
    EditUveDes->SetText(texto(lista, "est_uve_des"));
    const kv::Decimal mult = numero(lista, "fpemult");
    mostra(EditMult, mult, 0);
    EditUN->SetText(texto(lista, "est_uve_un"));
    EditCodProForn->SetText(texto(lista, "fpecodproforn"));
    const TField *data = lista.FieldByName(QStringLiteral("est_dtultentr"));
    // A product never received shows an empty date.
    EditUltData->SetText(data->IsNull() ? QString() : data->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    mostra(EditUltQtde, numero(lista, "for_est_qtultentr"), 0);
    mostra(EditUltValor, numero(lista, "for_est_vlultentr"), 2);
    mostra(EditUltCusto, numero(lista, "for_est_custocompra"), 2);
    mostra(EditCompCustoCompraAtual, numero(lista, "est_custocompra"), 4);
    mostra(EditCompCustoContabilAtual, numero(lista, "est_custoreal"), 4);
    mostra(EditEstFisico, numero(lista, "est_qtdisp"), 2);
    mostra(EditEstIdeal, numero(lista, "qtideal"), 2);
    mostra(EditEstSugestao, numero(lista, "qtsug"), 2);
    mostra(EditEstDias, numero(lista, "est_duracaodisp"), 2);
    // The ICMS-credit box is checked only for a stored "S", ignoring spaces.
    cbAproveitaCredICMS->SetChecked(texto(lista, "est_aprovcredicms").trimmed() == QLatin1String("S"));
    CarregarDadosProduto(produto);
    if (noPedido)
        return;
    const kv::Decimal sugestao = numero(lista, "qtsug");
    mostra(EditQtdeUnit, sugestao, 0);
    // The suggestion is in units; the order quantity is its conversion to supplier packages by
    // kv::QuantidadeFornecedor with the list's multiplier.
    mostra(EditQuantidade, kv::QuantidadeFornecedor(sugestao, mult), 0);
    // The proposed supplier value is the last entry's unit value times the multiplier as read:
    // 2.50 with mult 12 gives 30,00.
    mostra(EditVlCompraForn, numero(lista, "est_vlultentr") * mult, 2);
    // Needs the order's operation code, because an operation can impose its own PIS/COFINS rates.
    CarregarCreditoPisCofins(operacao, produto);
}

// Fills the form from an existing order line. Only the line's own figures are set here; the tax,
// simulation, stock and last-entry boxes are not touched. FormShow then recomputes values and
// costs from what is loaded.
void TFormPedCompraIncluiPCI::CarregarDaLinha(const TDataSet &linha)
{
    using incluipci::numero;
    using incluipci::texto;
    EditProCod->SetText(texto(linha, "pciprocod"));
    EditProDes->SetText(texto(linha, "prodes"));
    EditUveCod->SetText(texto(linha, "pciuvecod"));
    EditUveDes->SetText(texto(linha, "pciuvedes"));
    EditUN->SetText(texto(linha, "pciuveun"));
    const kv::Decimal mult = numero(linha, "pciuvemult");
    mostra(EditMult, mult, 0);
    mostra(EditVlCompraEmb, numero(linha, "pcivlun"), 4);
    // pciqtde counts supplier packages, so the unit quantity is packages times multiplier: 5 with
    // mult 12 shows 60.
    mostra(EditQtdeUnit, numero(linha, "pciqtde") * mult, 0);
    mostra(EditQuantidade, numero(linha, "pciqtde"), 0);
    mostra(EditVlCompraForn, numero(linha, "pcivl"), 4);
    for (int c = 0; c < kv::NumCustosItem; ++c) {
        // Each cost's columns are found by appending kv::SufixoCusto to the "pciperc", "pcivlun"
        // and "pcivl" prefixes.
        const QString sufixo = QString::fromLatin1(kv::SufixoCusto(kv::CustoItemPedido(c)));
        mostra(EditPerc[size_t(c)], linha.FieldByName(QStringLiteral("pciperc") + sufixo)->AsDecimal(), 2);
        mostra(EditVlEmb[size_t(c)], linha.FieldByName(QStringLiteral("pcivlun") + sufixo)->AsDecimal(), 4);
        mostra(EditVlForn[size_t(c)], linha.FieldByName(QStringLiteral("pcivl") + sufixo)->AsDecimal(), 2);
    }
    mostra(EditCustoCompraEmb, numero(linha, "pcicustocompra"), 4);
    mostra(EditCustoContabilEmb, numero(linha, "pcicustoreal"), 4);
}

// One query for the company (:0) and product (:1) gathers tax group, NCM, price book, current
// costs, price data and company rates. The tax group is the product's own rule for the company's
// state when present, otherwise the NCM rule, through coalesce. A fresh TPoliticaPreco replaces
// the previous one, seeded with the current accounting cost, so the "Atual" simulation boxes
// reflect today's cost.
void TFormPedCompraIncluiPCI::CarregarDadosProduto(int produto)
{
    const auto q = AbreConsulta(
        QStringLiteral(
            "select procod,proncm,gtcod,gtdes,gtcstcod ,gtaliqicms,gtpercredbc,gtstaliqicms ,gtstpercredbc,gtstiva,"
            "gtaliqefet ,estcustoreal,estcustocompra ,lpcod,lpdes,lppercfrete ,cstpiscofins_aliq_pis,"
            "cstpiscofins_aliq_cofins ,emppercirpj,empperccsll ,emppercdespfixa ,precoperccom,precoperccomercial,"
            "precomargideal ,precovlvendafuturo,precovlvendaatual from pro join est on procod=estprocod join emp on "
            "empparcod=estempparcod join par emppar on emppar.parcod=empparcod join mun empmun on "
            "empmun.muncod=emppar.parmuncod join conf on confempparcod = empparcod join regtrib on regtribcod = "
            "empregtribcod left join lp on lpcod = conflpcod and lpempparcod = estempparcod left join preco on "
            "precoprocod = procod and lpcod = precolpcod left join cstpiscofins on cstpiscofins_cod = "
            "estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod left join trib on "
            "tribregtribcod=empregtribcod and tribncm=proncm and tribufdest=empmun.munufsigla left join tribpro on "
            "tribproprocod=procod and tribproregtribcod=empregtribcod and tribproufdest=empmun.munufsigla left join "
            "gt on coalesce(tribprogtcod,tribgtcod) = gtcod where estempparcod = :0 and procod = :1"),
        QVariantList{m_dm.Empresa(), produto});
    using incluipci::numero;
    using incluipci::texto;
    EditNCM->SetText(texto(*q, "proncm"));
    EditGTCod->SetText(texto(*q, "gtcod"));
    EditGTDes->SetText(texto(*q, "gtdes"));
    // The effective rate is both shown and used as the policy's ICMS percentage.
    mostra(EditAliq, numero(*q, "gtaliqefet"), 2);
    EditCST->SetText(texto(*q, "gtcstcod"));
    mostra(EditReducao, numero(*q, "gtpercredbc"), 2);
    EditLivroCod->SetText(texto(*q, "lpcod"));
    EditLivroDes->SetText(texto(*q, "lpdes"));

    m_politica = std::make_unique<TPoliticaPreco>();
    TPoliticaPreco &p = *m_politica;
    p.CustoContabil = numero(*q, "estcustoreal");
    p.DespesasVenda.PercComissao = numero(*q, "precoperccom");
    p.DespesasVenda.PercFreteSaida = numero(*q, "lppercfrete");
    p.DespesasVenda.PercComercial = numero(*q, "precoperccomercial");
    p.Impostos.PercICMS = numero(*q, "gtaliqefet");
    p.Impostos.PercPis = numero(*q, "cstpiscofins_aliq_pis");
    p.Impostos.PercCofins = numero(*q, "cstpiscofins_aliq_cofins");
    p.Previsao.PercIRPJ = numero(*q, "emppercirpj");
    p.Previsao.PercCSLL = numero(*q, "empperccsll");
    p.Previsao.PercDespFixa = numero(*q, "emppercdespfixa");
    p.MargemIdeal = numero(*q, "precomargideal");
    p.PrecoFuturo = numero(*q, "precovlvendafuturo");
    p.PrecoAtual = numero(*q, "precovlvendaatual");
    // These "Atual" and ideal figures stay fixed; RecalcularCustos later sets the policy's cost to
    // the purchase cost and fills the "Compra" boxes for comparison with them.
    mostra(EditPMZAtual, p.CustoTotalPrecoSugerido(), 2);
    mostra(EditSTP, p.PercentualDeducoes(), 2);
    mostra(EditMargAtual, p.MargemPrecoAtual(), 2);
    mostra(EditMargIdeal, p.MargemIdeal, 2);
    mostra(EditPrecoAtual, p.PrecoAtual, 2);
    mostra(EditPrecoIdeal, p.PrecoSugerido(), 2);
}

// The credit rate is PIS plus COFINS. If operation :0 has opnfpiscofins = 'S', its own rates are
// used. Otherwise the rates come from the purchase CST tied to the product's CST under the
// company's tax regime. For example, 1.65 + 7.60 gives a credit of 9,25 %.
void TFormPedCompraIncluiPCI::CarregarCreditoPisCofins(int operacao, int produto)
{
    const auto q = AbreConsulta(
        QStringLiteral(
            "select distinct case when opnfpiscofins = 'S' then opnfpis_cst else cstpiscofins.cstpiscofins_cstcompra "
            "end piscst, case when opnfpiscofins='S' then opnfpis else cstcompra.cstpiscofins_aliq_pis end pisaliq, "
            "case when opnfpiscofins='S' then opnfcofins else cstcompra.cstpiscofins_aliq_cofins end cofinsaliq from "
            "cstpiscofins join opnf on opnfcod = :0 join regtrib on cstpiscofins_regtribcod = regtribcod join emp on "
            "empparcod = :1 and empregtribcod = regtribcod join est on estempparcod = empparcod and estprocod = :2 and "
            "estcstpiscofinscod = cstpiscofins_cod join cstpiscofins cstcompra on cstcompra.cstpiscofins_regtribcod = "
            "regtribcod and cstcompra.cstpiscofins_cod = cstpiscofins.cstpiscofins_cstcompra"),
        QVariantList{operacao, m_dm.Empresa(), produto});
    const kv::Decimal percentual = incluipci::numero(*q, "pisaliq") + incluipci::numero(*q, "cofinsaliq");
    mostra(EditPerc[kv::CredPisCofins], percentual, 2);
    // Only this cost row turns the new percentage into values; the totals are recomputed later
    // when a value or quantity is left.
    m_custos[kv::CredPisCofins]->CalcularValores();
}

// Package value = supplier value ÷ multiplier at four decimals: 30,00 with mult 12 gives 2,5000,
// and 10,00 with mult 3 gives 3,3333.
void TFormPedCompraIncluiPCI::SairVlCompraForn()
{
    mostra(EditVlCompraEmb, valor(EditVlCompraForn).divide(incluipci::multiplicador(EditMult), 4,
                                                          kv::Rounding::HalfEven),
           4);
    // Values first, then costs; the focus then moves on to the quantity.
    RecalcularValores();
    RecalcularCustos();
    EditQuantidade->SetFocus();
}

// Supplier value = package value × multiplier at two decimals: 3,3333 × 3 = 9,9999 shows 10,00, so
// converting back and forth does not always return the typed figure.
void TFormPedCompraIncluiPCI::SairVlCompraEmb()
{
    mostra(EditVlCompraForn, valor(EditVlCompraEmb) * incluipci::multiplicador(EditMult), 2);
    RecalcularValores();
    RecalcularCustos();
    EditQuantidade->SetFocus();
}

// The conversion uses the multiplier as typed, not multiplicador, and stores the new text so an
// unchanged text is not recomputed.
void TFormPedCompraIncluiPCI::QuantidadeAlterada()
{
    // Followed as it is typed: a text that is no number (yet) shows no
    // units; the item refuses it.
    if (EditQuantidade->Text() == m_quantidadeEntrada || !kv::TextoNumerico(EditQuantidade->Text()))
        return;
    mostra(EditQtdeUnit, kv::QuantidadeUnitaria(valor(EditQuantidade), valor(EditMult)), 0);
    m_quantidadeEntrada = EditQuantidade->Text();
}

// Each cost row rebuilds its values from its percentage and the purchase values, in cost-index
// order.
void TFormPedCompraIncluiPCI::RecalcularValores()
{
    for (const auto &custo : m_custos)
        custo->CalcularValores();
}

// Reads the whole screen into an order item; codes are parsed as numbers, and the cost totals come
// from the package ("Embal.") column, not the supplier one.
kv::ItemPedido TFormPedCompraIncluiPCI::Item() const
{
    kv::ItemPedido item;
    item.produto = int(valor(EditProCod).toInt());
    item.descricao = EditProDes->Text();
    item.embalagem = int(valor(EditUveCod).toInt());
    item.embalagemDes = EditUveDes->Text();
    item.unidade = EditUN->Text();
    item.mult = valor(EditMult);
    item.quantidade = valor(EditQuantidade);
    item.valorEmbalagem = valor(EditVlCompraEmb);
    item.valorFornecedor = valor(EditVlCompraForn);
    for (int c = 0; c < kv::NumCustosItem; ++c)
        item.custos[size_t(c)] = {valor(EditPerc[size_t(c)]), valor(EditVlEmb[size_t(c)]),
                                  valor(EditVlForn[size_t(c)])};
    item.custoCompra = valor(EditCustoCompraEmb);
    item.custoContabil = valor(EditCustoContabilEmb);
    return item;
}

// The percentage is shown at two decimals and the box's font takes the colour kv::MostrarDiferenca
// returns.
void TFormPedCompraIncluiPCI::mostraDiferenca(const kv::Decimal &novo, TEdit *atual, TEdit *diferenca, TColor acima,
                                              TColor abaixo)
{
    const kv::Diferenca d = kv::MostrarDiferenca(novo, valor(atual), acima, abaixo);
    mostra(diferenca, d.percentual, 2);
    diferenca->Font()->SetColor(d.cor);
}

// Per-package costs come from kv::CalculaCustosItem with the credit flag, and supplier costs are
// those times multiplicador. Each is compared with the current cost loaded from the list. The
// price simulation runs only once CarregarDadosProduto has built a policy, whose cost becomes the
// purchase's accounting cost for the "Compra" figures.
void TFormPedCompraIncluiPCI::RecalcularCustos()
{
    const kv::CustosItem custos = kv::CalculaCustosItem(Item(), cbAproveitaCredICMS->Checked());
    mostra(EditCustoCompraEmb, custos.compra, 4);
    mostra(EditCustoContabilEmb, custos.contabil, 4);
    const kv::Decimal mult = incluipci::multiplicador(EditMult);
    mostra(EditCustoCompraForn, custos.compra * mult, 2);
    mostra(EditCustoContabilForn, custos.contabil * mult, 2);
    mostra(EditCompCustoCompra, custos.compra, 4);
    mostraDiferenca(custos.compra, EditCompCustoCompraAtual, EditCompCustoCompraDif, incluipci::kVermelho,
                    incluipci::kVerde);
    mostra(EditCompCustoContabil, custos.contabil, 4);
    mostraDiferenca(custos.contabil, EditCompCustoContabilAtual, EditCompCustoContabilDif, incluipci::kVermelho,
                    incluipci::kVerde);
    if (!m_politica)
        return;
    m_politica->CustoContabil = custos.contabil;
    mostra(EditPMZCompra, m_politica->CustoTotalPrecoSugerido(), 2);
    // PMZ and margin differences get black both ways; only costs and price are coloured.
    mostraDiferenca(valor(EditPMZCompra), EditPMZAtual, EditPMZDif, clBlack, clBlack);
    mostra(EditMargCompra, m_politica->MargemPrecoAtual(), 2);
    mostraDiferenca(valor(EditMargCompra), EditMargAtual, EditMargDif, clBlack, clBlack);
    // Deductions and margin of 100 % or more give no price.
    kv::Decimal preco;
    try {
        preco = m_politica->PrecoSugerido();
    } catch (const kv::BaseException &) {
        // When the policy refuses a price, the simulation shows zero instead of stopping the
        // recalculation.
        preco = kv::Decimal();
    }
    mostra(EditPrecoCompra, preco, 2);
    mostraDiferenca(valor(EditPrecoCompra), EditPrecoAtual, EditPrecoDif, incluipci::kVermelho, incluipci::kVerde);
}

// Products flagged pronaocompra = "S" are refused before anything else. Then package value, both
// quantities and product code must be filled. The message goes to the product when the code is
// empty, to the quantity when a package value exists, and to the price otherwise. A refusal from
// kv::GravarItem keeps the form open with its figures.
void TFormPedCompraIncluiPCI::bbIncluirItemClick(TObject *)
{
    const int produto = int(valor(EditProCod).toInt());
    if (RetornaValor(QStringLiteral("select pronaocompra from pro where procod = :0"), produto).toString().trimmed()
        == QLatin1String("S")) {
        Mensagem(QStringLiteral("Produto bloqueado para compra."), 8);
        return;
    }
    const bool preenchidos = !EditVlCompraEmb->Text().trimmed().isEmpty() && !EditQtdeUnit->Text().trimmed().isEmpty()
                             && !EditQuantidade->Text().trimmed().isEmpty()
                             && !EditProCod->Text().trimmed().isEmpty();
    if (!preenchidos) {
        if (EditProCod->Text().trimmed().isEmpty())
            Mensagem(QStringLiteral("Selecione o Produto."), 4);
        else if (!EditVlCompraEmb->Text().trimmed().isEmpty())
            Mensagem(QStringLiteral("O campo Qt.Compra precisa ser prenchido"), 4);
        else
            Mensagem(QStringLiteral("O campo Pr.Compra precisa ser prenchido"), 4);
        return;
    }
    try {
        kv::GravarItem(m_dm, Item());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    LimparCampos();
    // The callback is optional; the owner uses it to learn which product was written, before the
    // form closes.
    if (OnItemGravado)
        OnItemGravado(produto);
    Close();
}

// SairVlCompraForn rebuilds every derived figure from the loaded supplier value and focuses the
// quantity; the later focus call wins, so the dialog opens on the supplier value.
void TFormPedCompraIncluiPCI::FormShow(TObject *)
{
    SairVlCompraForn();
    EditVlCompraForn->SetFocus();
}

// Setting Key to 0 consumes the key. Escape closes only after the abandon question is confirmed,
// and the up and down arrows move the focus to the previous or next control.
void TFormPedCompraIncluiPCI::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        if (kv::confirmaDesistencia())
            Close();
        break;
    case VK_UP:
        Key = 0;
        SelectNext(false);
        break;
    case VK_DOWN:
        Key = 0;
        SelectNext(true);
        break;
    default:
        break;
    }
}
