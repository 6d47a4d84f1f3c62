/*
 * Keeps a stock adjustment being typed as an in-memory list of items (product, packaging, nature,
 * quantity) and saves it whole through kv::GravaAjusteEstoque. A product is found by code,
 * reference or barcode on leaving the product field, or by a free search, and its packaging is
 * then chosen. CarregaEmbalagem shows the packaging and the stock balance, and RecalculaEstoque
 * turns them into available and foreseen figures as the quantity is typed. Enter in the quantity
 * stores the item, which replaces any item of the same product and packaging. defineEstado
 * switches between typing (m_inserindo) and viewing. A saved adjustment is read back through DM
 * and can only be viewed or printed.
 */
#include "stock/TFormAjusteEst.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "registers/RotinasCadastros.h"
#include "stock/PerguntasEdicao.h"
#include "stock/TDMAjusteEst.h"

// Cleared by the destructor only while it still points at the form being destroyed.
TFormAjusteEst *FormAjusteEst = nullptr;

namespace {

// A whole-number figure with digit grouping, with the two separator characters passed to
// Decimal::format. Used for the available and foreseen stock fields.
QString figuraAjuste(const kv::Decimal &d)
{
    return d.format(u"#,##0", QLatin1Char(','), QLatin1Char('.'));
}

// Up to four decimals and no grouping. When the text is put back into the quantity field, its '.'
// is replaced by ','.
QString numeroAjuste(const kv::Decimal &d)
{
    return d.format(u"#0.####");
}

// Read-only fields come from kv::LeituraEm. Editable ones, or a read-only one that LeituraEm
// returns null for, get a label at (x, y) and a 24-pixel-high edit placed 15 pixels below it.
TEdit *entradaAjuste(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura, bool leitura)
{
    TEdit *e = leitura ? kv::LeituraEm(pai, nome, titulo, x, y, largura) : nullptr;
    if (!e) {
        kv::RotuloEm(pai, titulo, x, y);
        e = new TEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y + 15, largura, 24);
    }
    return e;
}

} // namespace

TFormAjusteEst::TFormAjusteEst(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAjusteEst"));
    SetCaption(QStringLiteral("Manutenção de Ajustes de Estoque"));
    SetKeyPreview(true);
    resize(900, 600);
    // The data module is owned by the form and is used only to read back a saved adjustment and
    // for the listing.
    DM = new TDMAjusteEst(this);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbListagem = kv::BotaoPadrao(ToolBar1, "tbListagem");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloAjusteEstoque));

    auto *ajuste = new TGroupBox(this, QStringLiteral("Ajuste"));
    ajuste->SetAlign(alTop);
    ajuste->SetHeight(70);
    EditCodigo = kv::LeituraEm(ajuste, "EditCodigo", "Código", 8, 16, 80);
    DBEdit3 = entradaAjuste(ajuste, "DBEdit3", "Motivo", 96, 16, 480, false);
    DBEdit3->SetMaxLength(254);
    DBEdit3->SetCharCase(ecUpperCase);
    // Starts with no choice (-1). The chosen text, or an empty text, is what tbGravarClick saves.
    DBRadioGroup1 = kv::EscolhaEm(ajuste, "DBRadioGroup1", "Espécie", {QStringLiteral("G"), QStringLiteral("GC"),
                                                                       QStringLiteral("C")},
                                  -1, 590, 10, 200, 3);

    auto *itens = new TGroupBox(this, QStringLiteral("Itens"));
    itens->SetAlign(alClient);
    PanelProduto = new TPanel(itens);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->SetAlign(alTop);
    PanelProduto->SetHeight(110);
    bbPro = new TBitBtn(PanelProduto, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 20, 40, 24);
    bbseta = new TBitBtn(PanelProduto, QStringLiteral(">"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(50, 20, 20, 24);
    EditProCod = entradaAjuste(PanelProduto, "EditProCod", "Produto", 74, 5, 90, false);
    EditProDes = entradaAjuste(PanelProduto, "EditProDes", "Descrição", 168, 5, 300, true);
    EditUVEDes = entradaAjuste(PanelProduto, "EditUVEDes", "Embalagem", 472, 5, 110, true);
    EditMult = entradaAjuste(PanelProduto, "EditMult", "Mult.", 586, 5, 60, true);
    EditUn = entradaAjuste(PanelProduto, "EditUn", "Un", 650, 5, 40, true);
    EditUVECod = new TEdit(PanelProduto);
    EditUVECod->SetName(QStringLiteral("EditUVECod"));
    EditUVECod->setVisible(false);
    kv::RotuloEm(PanelProduto, "Natureza", 8, 55);
    cbNatureza = new TComboBox(PanelProduto);
    cbNatureza->SetName(QStringLiteral("cbNatureza"));
    cbNatureza->SetItems({QStringLiteral("E"), QStringLiteral("S")});
    cbNatureza->SetItemIndex(0);
    cbNatureza->SetBounds(8, 70, 50, 24);
    EditQtde = entradaAjuste(PanelProduto, "EditQtde", "Quantidade", 64, 55, 90, false);
    EditEstAtual = entradaAjuste(PanelProduto, "EditEstAtual", "Atual", 170, 55, 90, true);
    EditEstUtilizado = entradaAjuste(PanelProduto, "EditEstUtilizado", "Utilizado", 264, 55, 90, true);
    EditEstDisponivel = entradaAjuste(PanelProduto, "EditEstDisponivel", "Disponível", 358, 55, 90, true);
    EditEstPrevisto = entradaAjuste(PanelProduto, "EditEstPrevisto", "Previsto", 452, 55, 90, true);
    DBGrid2 = new TStringGrid(itens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetAlign(alClient);
    // Twelve columns, in the order of the twelve cells that mostraItens writes per row.
    DBGrid2->SetColCount(12);
    DBGrid2->SetTitles({QStringLiteral("Código"), QStringLiteral("Emb.Cod."), QStringLiteral("Embalagem"),
                        QStringLiteral("UN"), QStringLiteral("Mult."), QStringLiteral("Natureza"),
                        QStringLiteral("Qtde."), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                        QStringLiteral("Cod. Barras"), QStringLiteral("Qtde. Est."), QStringLiteral("Qtde. Est. Disp.")});
    // Rows change only through the entry panel above and ArmazenaItem.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    // Free search over products and their packagings by description. A pick fills the product
    // code, packaging code and description.
    bbPro->OnClick = [this](TObject *) {
        const QString sql = QStringLiteral(
            "select procod as codigo,uvecod as EmbCod ,prodes as descricao,uvedes as Embalagem ,cast(proref as "
            "varchar(15)) as Referencia,cast(uvecodbar as varchar(20)) as Codigo_Barra from pro join uve on "
            "uveprocod = procod where prodes like :0 order by prodes");
        // The packaging is loaded when the search reports a pick, or when a packaging code is
        // already in the field.
        if (LocalizaLivre({EditProCod, EditUVECod}, {EditProDes}, sql, false, true, true) || !EditUVECod->Text().isEmpty())
            CarregaEmbalagem();
    };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    kv::MarcaDigitacaoDecimal(EditQtde);
    // The foreseen stock follows every keystroke in the quantity.
    EditQtde->OnKeyUp = [this](TObject *, quint16 &, TShiftState) { RecalculaEstoque(); };
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) {
        // Enter is swallowed here, so the item is stored without the key going on to
        // TeclaPressionada.
        if (k == QChar(VK_RETURN)) {
            k = QChar();
            ArmazenaItem();
        }
    };
    QObject::connect(cbNatureza, &QComboBox::currentIndexChanged, this, [this] { RecalculaEstoque(); });
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        defineEstado(false);
    };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // All keys except those typed in the quantity field go to the form's shared key handling.
        if (ActiveControl() != EditQtde)
            TeclaPressionada(s, k);
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        // Escape closes the form when no adjustment is being typed. During typing it asks first,
        // and on confirmation it drops the items and leaves typing.
        if (!m_inserindo)
            return Close();
        if (kv::DesisteDaOperacao()) {
            m_itens.clear();
            mostraItens();
            defineEstado(false);
        }
    };
    OnCloseQuery = [this](TObject *, bool &podeFechar) {
        // Closing while typing offers to save. The save counts as done only if it left typing
        // mode, which CarregaAjuste does after a successful save.
        if (m_inserindo)
            kv::PerguntaAoFechar(
                podeFechar, [this] { tbGravarClick(nullptr); }, [this] { return !m_inserindo; });
    };
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        // caFree frees the form on close, and the destructor then resets FormAjusteEst.
        a = caFree;
    };
}

TFormAjusteEst::~TFormAjusteEst()
{
    if (FormAjusteEst == this)
        FormAjusteEst = nullptr;
}

void TFormAjusteEst::defineEstado(bool inserindo)
{
    m_inserindo = inserindo;
    tbNovo->SetEnabled(!inserindo);
    tbGravar->SetEnabled(inserindo);
    tbBuscar->SetEnabled(!inserindo);
    // Printing needs a shown adjustment code. After tbNovoClick the code is "0" but typing mode
    // keeps printing off.
    tbImprimir->SetEnabled(!inserindo && !EditCodigo->Text().isEmpty());
    tbListagem->SetEnabled(!inserindo);
    // A saved adjustment is final.
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    DBEdit3->SetReadOnly(!inserindo);
    DBRadioGroup1->setEnabled(inserindo);
    bbPro->SetEnabled(inserindo);
    PanelProduto->setEnabled(inserindo);
    DBGrid2->setEnabled(inserindo);
}

// Starts a new adjustment. The code "0" marks one not yet saved, and the entry panel and grid are
// emptied before typing mode is set.
void TFormAjusteEst::tbNovoClick(TObject *)
{
    m_itens.clear();
    mostraItens();
    EditCodigo->SetText(QStringLiteral("0"));
    DBEdit3->Clear();
    DBRadioGroup1->SetItemIndex(-1);
    limpaEntrada();
    defineEstado(true);
    DBEdit3->setFocus();
}

// Cycles the lookup mode Pro. → Ref. → C.B. → Pro. Any other caption returns to "Pro.".
// EditProCodExit reads the mode from this caption.
void TFormAjusteEst::bbsetaClick(TObject *)
{
    const QString modo = bbPro->Caption();
    bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                      : QStringLiteral("Pro."));
}

void TFormAjusteEst::limpaEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditUVEDes, EditMult, EditUn, EditUVECod, EditQtde, EditEstAtual,
                     EditEstUtilizado, EditEstDisponivel, EditEstPrevisto})
        e->Clear();
}

// Each exit clears the product's shown figures first, so an empty or unknown code never leaves the
// previous product's data on screen.
void TFormAjusteEst::EditProCodExit(TObject *)
{
    if (!m_inserindo)
        return;
    const QString texto = EditProCod->Text().trimmed();
    for (TEdit *e : {EditProDes, EditUVEDes, EditMult, EditUn, EditEstAtual, EditEstUtilizado, EditEstDisponivel,
                     EditEstPrevisto})
        e->Clear();
    EditUVECod->Clear();
    if (texto.isEmpty())
        return;
    const QString modo = bbPro->Caption();
    const QString coluna = modo == QLatin1String("Ref.")   ? QStringLiteral("proref")
                           : modo == QLatin1String("C.B.") ? QStringLiteral("uvecodbar")
                                                           : QStringLiteral("cast(procod as varchar)");
    // The typed code compares as a number, leading zeros ignored.
    const QString valor = modo == QLatin1String("Pro.") ? QString::number(texto.toLongLong()) : texto;
    const QString sqlEmb = QStringLiteral(
        "from pro join uve on uveprocod = procod and uvedispven = 'S' join est on estprocod = procod and estempparcod "
        "= :0 and estdispven = 'S' where %1 = :1");
    // Only packagings marked for sale, with a saleable stock row of the company, qualify. The
    // window count gives the number of matching rows of the first product, and "limit 1" keeps
    // that product's first packaging.
    const auto q = AbreConsulta(QStringLiteral("select procod, prodes, uvecod, uvedes, count(*) over (partition by "
                                               "procod) ")
                                    + sqlEmb.arg(coluna) + QStringLiteral(" order by procod, uvecod limit 1"),
                                QVariantList{CodigoEmpresa, valor});
    // Nothing found opens the free search instead.
    if (q->IsEmpty()) {
        bbPro->Click();
        return;
    }
    const int produto = q->Fields()[0]->AsInteger();
    EditProCod->SetText(QString::number(produto));
    EditProDes->SetText(q->Fields()[1]->AsString());
    // A single match is taken at once and its packaging description is appended to the product's.
    // Otherwise the user picks among the product's saleable packagings.
    if (q->Fields()[4]->AsInteger() == 1) {
        EditUVECod->SetText(q->Fields()[2]->AsString());
        EditProDes->SetText(q->Fields()[1]->AsString() + QLatin1Char(' ') + q->Fields()[3]->AsString());
        CarregaEmbalagem();
        return;
    }
    // The product code is a number read from the query, joined into the text as digits.
    const QString sql = QStringLiteral("select uvecod as Codigo, uvedes as Embalagem, uvemult as Mult from pro join "
                                       "uve on uveprocod = procod and uvedispven = 'S' where cast(uvecod as "
                                       "varchar(20)) like :0 and procod = ")
        + QString::number(produto) + QStringLiteral(" order by prodes");
    if (LocalizaLivre({EditUVECod}, {EditUVEDes}, sql, false, true, true) || !EditUVECod->Text().isEmpty())
        CarregaEmbalagem();
}

// Shows the packaging and the balance of the product and packaging in the entry fields.
void TFormAjusteEst::CarregaEmbalagem()
{
    const int produto = EditProCod->Text().toInt();
    const int embalagem = EditUVECod->Text().toInt();
    // An item already in the list asks what to do. "mrExcluir" removes it and clears the entry,
    // and any answer other than "mrAlterar" just clears the entry. "mrAlterar" loads its nature
    // and quantity so that storing it again replaces it.
    for (const kv::ItemAjuste &i : m_itens)
        if (i.produto == produto && i.embalagem == embalagem) {
            const QString r = RegistroExistente();
            if (r == QLatin1String("mrExcluir")) {
                m_itens.removeIf([&](const kv::ItemAjuste &x) { return x.produto == produto && x.embalagem == embalagem; });
                mostraItens();
                limpaEntrada();
                return;
            }
            if (r != QLatin1String("mrAlterar")) {
                limpaEntrada();
                return;
            }
            cbNatureza->SetItemIndex(i.natureza == QLatin1Char('S') ? 1 : 0);
            EditQtde->SetText(numeroAjuste(i.qtde).replace(QLatin1Char('.'), QLatin1Char(',')));
        }
    const auto uve = AbreConsulta(QStringLiteral("select uvedes,uvemult,uveun from uve where uveprocod = :0 and uvecod "
                                                 "= :1"),
                                  QVariantList{produto, embalagem});
    if (!uve->IsEmpty()) {
        EditUVEDes->SetText(uve->Fields()[0]->AsString());
        EditMult->SetText(numeroAjuste(uve->Fields()[1]->AsDecimal()));
        EditUn->SetText(uve->Fields()[2]->AsString());
    }
    // The current and used balances of the product in the company. RecalculaEstoque derives the
    // rest from these fields.
    const kv::SaldoAjuste s = kv::SaldoProdutoAjuste(produto, CodigoEmpresa);
    EditEstAtual->SetText(numeroAjuste(s.atual));
    EditEstUtilizado->SetText(numeroAjuste(s.utilizada));
    RecalculaEstoque();
}

void TFormAjusteEst::RecalculaEstoque()
{
    // An empty current balance means no packaging has been loaded yet, so there is nothing to
    // compute.
    if (EditEstAtual->Text().isEmpty())
        return;
    kv::SaldoAjuste s;
    s.atual = kv::Decimal::fromString(EditEstAtual->Text());
    s.utilizada = kv::Decimal::fromString(EditEstUtilizado->Text());
    // Example: current 100 and used 30 give 70 available.
    const kv::Decimal disponivel = s.atual - s.utilizada;
    kv::ItemAjuste i;
    i.mult = kv::Decimal::fromString(EditMult->Text());
    // The combo holds only "E" and "S", so the first character is the nature.
    i.natureza = cbNatureza->Text().at(0);
    EditEstDisponivel->SetText(figuraAjuste(disponivel));
    // Recomputed as the quantity is typed: a text that is no number (yet)
    // foresees nothing; storing the item refuses it.
    if (!kv::TextoNumerico(EditQtde->Text())) {
        EditEstPrevisto->SetText(QString());
        return;
    }
    i.qtde = TextoParaValor(EditQtde->Text());
    // kv::PrevistaAjuste gets the available figure and the item's multiplier, nature and quantity.
    EditEstPrevisto->SetText(figuraAjuste(kv::PrevistaAjuste({disponivel, {}}, i)));
}

// Builds the item from the entry fields. It is stored only if its quantity parses and
// kv::ConfereItemAjuste accepts it for the company.
bool TFormAjusteEst::ArmazenaItem()
{
    kv::ItemAjuste i;
    i.produto = EditProCod->Text().toInt();
    i.embalagem = EditUVECod->Text().toInt();
    i.embalagemDes = EditUVEDes->Text();
    i.unidade = EditUn->Text();
    // An empty multiplier field, as before any packaging is loaded, gives a default Decimal.
    i.mult = EditMult->Text().isEmpty() ? kv::Decimal() : kv::Decimal::fromString(EditMult->Text());
    i.natureza = cbNatureza->Text().at(0);
    try {
        // The quantity as typed ("1/2", "2x3", "1e3" are no quantity, never
        // the digits they hold).
        i.qtde = TextoParaValor(EditQtde->Text(), QStringLiteral("Quantidade"));
        kv::ConfereItemAjuste(i, CodigoEmpresa);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        EditQtde->setFocus();
        return false;
    }
    // The list keeps the latest entry for each product and packaging: an earlier one is dropped
    // before the new one is appended.
    m_itens.removeIf([&](const kv::ItemAjuste &x) { return x.produto == i.produto && x.embalagem == i.embalagem; });
    m_itens << i;
    mostraItens();
    limpaEntrada();
    EditProCod->setFocus();
    return true;
}

void TFormAjusteEst::mostraItens()
{
    // One row per item, rebuilt whole each time.
    DBGrid2->SetRowCount(int(m_itens.size()));
    for (int r = 0; r < m_itens.size(); ++r) {
        const kv::ItemAjuste &i = m_itens[r];
        // The product's figures are read afresh for each row.
        const kv::DadosLinhaAjuste d = kv::DadosItemAjuste(i.produto, i.embalagem, CodigoEmpresa);
        // A figure DadosItemAjuste does not return shows as an empty cell.
        auto numero = [](const std::optional<kv::Decimal> &v) { return v ? numeroAjuste(*v) : QString(); };
        const QString celulas[] = {QString::number(i.produto), QString::number(i.embalagem), i.embalagemDes, i.unidade,
                                   numeroAjuste(i.mult),       QString(i.natureza),         numeroAjuste(i.qtde),
                                   d.descricao,                d.referencia,                d.codigoBarras,
                                   numero(d.estoque),          numero(d.disponivel)};
        for (int c = 0; c < 12; ++c)
            DBGrid2->SetCells(c, r, celulas[c]);
    }
}

void TFormAjusteEst::tbGravarClick(TObject *)
{
    int codigo = 0;
    try {
        // The species is the chosen item's text, or empty with no choice. A successful save
        // returns the new adjustment's code.
        codigo = kv::GravaAjusteEstoque(DBEdit3->Text(), DBRadioGroup1->ItemIndex() < 0
                                                             ? QString()
                                                             : DBRadioGroup1->Items().at(DBRadioGroup1->ItemIndex()),
                                        m_itens, CodigoEmpresa, CodigoUsuario);
    } catch (const kv::BaseException &e) {
        // Nothing was written: the adjustment stays on the screen to be
        // corrected and saved again.
        Mensagem(e.message(), 4);
        return;
    }
    // Reading the saved adjustment back ends typing mode and shows it as stored.
    CarregaAjuste(codigo);
}

// When DM->Abre fails, the screen and the typing state are left as they were.
void TFormAjusteEst::CarregaAjuste(int ajuste)
{
    if (!DM->Abre(ajuste, CodigoEmpresa))
        return;
    EditCodigo->SetText(QString::number(ajuste));
    DBEdit3->SetText(DM->QAjuste.FieldByName(QStringLiteral("ajusteestmotivo"))->AsString());
    // The stored species is trimmed before matching. A text that is not among the choices gives
    // -1, so nothing is selected.
    DBRadioGroup1->SetItemIndex(
        DBRadioGroup1->Items().indexOf(DM->QAjuste.FieldByName(QStringLiteral("ajusteestesp"))->AsString().trimmed()));
    m_itens.clear();
    // Rebuilds the in-memory list from the stored item rows, so grid rows and figures come from
    // the same path as typed items.
    for (DM->QAjusteItem.First(); !DM->QAjusteItem.Eof(); DM->QAjusteItem.Next()) {
        TQuery &q = DM->QAjusteItem;
        kv::ItemAjuste i;
        i.produto = q.FieldByName(QStringLiteral("ajusteestiprocod"))->AsInteger();
        i.embalagem = q.FieldByName(QStringLiteral("ajusteestiuvecod"))->AsInteger();
        i.embalagemDes = q.FieldByName(QStringLiteral("ajusteestiuvedes"))->AsString();
        i.unidade = q.FieldByName(QStringLiteral("ajusteestiuveun"))->AsString();
        i.mult = q.FieldByName(QStringLiteral("ajusteestiuvemult"))->AsDecimal();
        i.natureza = q.FieldByName(QStringLiteral("ajusteestinatureza"))->AsString().at(0);
        i.qtde = q.FieldByName(QStringLiteral("ajusteestiqtde"))->AsDecimal();
        m_itens << i;
    }
    mostraItens();
    limpaEntrada();
    defineEstado(false);
}

void TFormAjusteEst::tbBuscarClick(TObject *)
{
    // A temporary field that only receives the code the search picks.
    TEdit codigo;
    // The search covers adjustments of the current company only, matched by motive. The company
    // code is joined into the text as digits.
    const QString sql = QStringLiteral("select ajusteestcod,ajusteestempparcod,ajusteestmotivo,cast(to_char("
                                       "ajusteestcadhorario,'dd/mm/yyyy') as varchar) as Data from ajusteest where "
                                       "ajusteestmotivo like :0 and ajusteestempparcod = ")
        + QString::number(CodigoEmpresa) + QStringLiteral(" order by ajusteestmotivo");
    if (LocalizaLivre({&codigo}, {}, sql, false, true, true) || !codigo.Text().isEmpty())
        CarregaAjuste(codigo.Text().toInt());
    DBEdit3->setFocus();
}

void TFormAjusteEst::tbImprimirClick(TObject *)
{
    TRelatorioVisualizador r(QStringLiteral("th_ajuste_estoque"));
    // The report gets the shown adjustment's code as P_AJUSTECOD.
    r.AdicionaParametro(QStringLiteral("P_AJUSTECOD"), EditCodigo->Text());
    r.Executa(0);
}

void TFormAjusteEst::tbListagemClick(TObject *)
{
    // Lists adjustments by motive through the data module's data source.
    Listagem(&DM->DsAjuste, QStringLiteral("Ajuste"),
             QStringLiteral("select ajusteestcod,ajusteestempparcod,ajusteestmotivo from ajusteest order by "
                            "ajusteestmotivo"));
}
