/*
 * Builds a borderless dialog whose edits mirror the counter order's item entry row. The
 * constructor lays out read-only edits, leaving only quantity, applied discount and sale value
 * editable, and adds the two buttons, a hidden include button and a picture frame. On show,
 * CarregarDadosDoItem creates a kv::TelaItensPV once, binding each edit to a field of the entry
 * text, the focus targets and the value handlers. It then displays the entry, loads the price
 * through executa and loads the picture of the search query's current row. Button1Click reads the
 * edits back into the entry row, asks the counter order to show and include the item, and closes.
 */
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"

#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TFrameImgPro.h"
#include "sales/counter_order/EntradaItemBalcao.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/orders/pv/TelaItensPV.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace tformpvbalcaobuscaproinsert {

// The dialog's own picture: what a product without one shows.
QPixmap fotoPropria()
{
    // A 160×120 light-grey image with a darker border and "Sem foto" centred, drawn again on every
    // call.
    QPixmap foto(160, 120);
    foto.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&foto);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, foto.width() - 1, foto.height() - 1);
    p.drawText(foto.rect(), Qt::AlignCenter, QStringLiteral("Sem foto"));
    return foto;
}

} // namespace tformpvbalcaobuscaproinsert

TFormPVBalcaoBuscaProInsert::TFormPVBalcaoBuscaProInsert(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormPVBalcaoBuscaProInsert"));
    setWindowFlag(Qt::FramelessWindowHint);
    SetKeyPreview(true);
    resize(760, 300);

    // A label is created only when the title is non-empty; the edit sits 16 pixels below the
    // label's top, read-only and out of the tab order.
    const auto edit = [this](TEdit *&e, const char *nome, const char *titulo, int x, int y, int largura) {
        if (*titulo)
            (new TLabel(this, QString::fromUtf8(titulo)))->SetBounds(x, y, largura, 15);
        e = new TEdit(this);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y + 16, largura, 22);
        e->SetReadOnly(true);
        e->SetTabStop(false);
    };
    edit(EditProCod, "EditProCod", "Produto", 8, 8, 70);
    // Empty title: the description edit has no label and sits beside the code edit.
    edit(EditProDes, "EditProDes", "", 82, 8, 330);
    edit(EditEmbDes, "EditEmbDes", "Embalagem", 8, 52, 200);
    edit(EditUn, "EditUn", "Un", 212, 52, 50);
    edit(EditMaster, "EditMaster", "Master", 266, 52, 70);
    edit(EditEstoqueGerencial, "EditEstoqueGerencial", "Est. Loja 1", 340, 52, 90);
    edit(EditEstoqueContabil, "EditEstoqueContabil", "Est. Loja 2", 434, 52, 90);
    edit(EditPromocao, "EditPromocao", "Promoção", 8, 96, 80);
    edit(EditDescQtdeCod, "EditDescQtdeCod", "Desc Qtde", 92, 96, 80);
    edit(EditPercDesc, "EditPercDesc", "%Desc", 204, 96, 70);
    edit(EditPercAum, "EditPercAum", "%Aum", 278, 96, 70);
    edit(EditVlUnit, "EditVlUnit", "Vl.Unit", 352, 96, 80);
    edit(EditVlProduto, "EditVlProduto", "Vl.Produto", 436, 96, 90);
    edit(EditQtde, "EditQtde", "Quantidade", 8, 140, 90);
    edit(EditPercDescAplicado, "EditPercDescAplicado", "%Desc.Apl", 102, 140, 90);
    edit(EditVlVenda, "EditVlVenda", "Vl.Venda", 196, 140, 90);
    edit(EditPviVlFinal, "EditPviVlFinal", "Vl.Final", 290, 140, 100);
    edit(EditEstoqueReservado, "EditEstoqueReservado", "", 394, 140, 60);
    // Hidden, but still bound in CarregarDadosDoItem, so the entry row can fill it.
    EditEstoqueReservado->setVisible(false);
    // These three are reopened for typing after the lambda made every edit read-only.
    for (TEdit *e : {EditQtde, EditPercDescAplicado, EditVlVenda}) {
        e->SetReadOnly(false);
        e->SetTabStop(true);
    }
    bbDescQtde = new TBitBtn(this);
    bbDescQtde->SetName(QStringLiteral("bbDescQtde"));
    bbDescQtde->SetBounds(174, 112, 26, 22);
    // Starts disabled; AposMostrar enables it only when the entry row has quantity bands.
    bbDescQtde->SetEnabled(false);
    bbOrigemPreco = new TBitBtn(this, QStringLiteral("?"));
    bbOrigemPreco->SetName(QStringLiteral("bbOrigemPreco"));
    bbOrigemPreco->SetBounds(530, 112, 26, 22);
    Button1 = new TButton(this, QStringLiteral("Incluir"));
    Button1->SetName(QStringLiteral("Button1"));
    // Never shown; it is clicked by the finishing action handed to LigaValoresItem.
    Button1->setVisible(false);
    ImgFotoProduto = new TFrameImgPro(this);
    ImgFotoProduto->setObjectName(QStringLiteral("ImgFotoProduto"));
    ImgFotoProduto->setGeometry(570, 8, 180, 180);

    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Every key-down goes to the shared form key routine with this form as target.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    // The quantity keeps its own keys: Enter there hands the line over.
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Every other widget gets the shared key-press filter.
        if (QApplication::focusWidget() != EditQtde)
            TeclaPressionada(s, k);
    };
}

TFormPVBalcaoBuscaProInsert::~TFormPVBalcaoBuscaProInsert() = default;

void TFormPVBalcaoBuscaProInsert::executa(const std::function<void()> &passo)
{
    // Valid only after CarregarDadosDoItem has created m_tela.
    m_tela->Executa(passo);
}

void TFormPVBalcaoBuscaProInsert::FormShow(TObject *)
{
    CarregarDadosDoItem();
}

void TFormPVBalcaoBuscaProInsert::CarregarDadosDoItem()
{
    // Throws before anything is bound when no counter order was set.
    if (!FormPedido)
        throw Exception(QStringLiteral("Nenhum pedido balcão recebe o item."));
    kv::EntradaItemBalcao &entrada = FormPedido->EntradaItens();
    // Bindings and handlers are made on the first show only; later shows only redisplay and
    // reload.
    if (!m_tela) {
        // The counter order's own entry row, shown in this dialog's edits.
        m_tela = std::make_unique<kv::TelaItensPV>(FormPedido->PedidoItens(), entrada);
        const std::pair<TEdit *, QString kv::EntradaItemTexto::*> edits[] = {
            {EditProCod, &kv::EntradaItemTexto::ProCod},
            {EditProDes, &kv::EntradaItemTexto::ProDes},
            {EditEmbDes, &kv::EntradaItemTexto::EmbDes},
            {EditUn, &kv::EntradaItemTexto::Un},
            {EditMaster, &kv::EntradaItemTexto::Master},
            {EditEstoqueGerencial, &kv::EntradaItemTexto::EstoqueGerencial},
            {EditEstoqueContabil, &kv::EntradaItemTexto::EstoqueContabil},
            {EditEstoqueReservado, &kv::EntradaItemTexto::EstoqueReservado},
            {EditVlProduto, &kv::EntradaItemTexto::VlProduto},
            {EditPromocao, &kv::EntradaItemTexto::Promocao},
            {EditDescQtdeCod, &kv::EntradaItemTexto::DescQtdeCod},
            {EditPercDesc, &kv::EntradaItemTexto::PercDesc},
            {EditPercAum, &kv::EntradaItemTexto::PercAum},
            {EditVlUnit, &kv::EntradaItemTexto::VlUnit},
            {EditVlVenda, &kv::EntradaItemTexto::VlVenda},
            {EditQtde, &kv::EntradaItemTexto::Qtde},
            {EditPercDescAplicado, &kv::EntradaItemTexto::PercDescAplicado},
            {EditPviVlFinal, &kv::EntradaItemTexto::PviVlFinal}};
        // Each edit is tied to its text field of the entry row, in both directions through
        // MostraEntrada and Le.
        for (const auto &[e, campo] : edits)
            m_tela->LigaEntrada(e, campo);
        using kv::CampoPedidoPV;
        // Both the additional-info field and the applied discount send focus to the
        // applied-discount edit.
        m_tela->LigaFoco(CampoPedidoPV::InfoAdicional, EditPercDescAplicado);
        m_tela->LigaFoco(CampoPedidoPV::PercDescAplicado, EditPercDescAplicado);
        m_tela->LigaFoco(CampoPedidoPV::VlVenda, EditVlVenda);
        m_tela->LigaFoco(CampoPedidoPV::Qtde, EditQtde);
        // Captures the entry row by reference; it belongs to the counter order, not to this call.
        m_tela->AposMostrar = [this, &entrada] { bbDescQtde->SetEnabled(!entrada.Faixas.isEmpty()); };
        // The value handlers run their steps through executa, and their finishing action clicks
        // the hidden Button1.
        TFormPVBalcao::LigaValoresItem(EditQtde, EditVlVenda, EditPercDescAplicado, entrada,
                                       [this](const std::function<void()> &passo) { executa(passo); },
                                       [this] { Button1->Click(); });
        // Both buttons run the entry row's own handlers through executa.
        bbOrigemPreco->OnClick = [this, &entrada](TObject *) { executa([&entrada] { entrada.bbOrigemPrecoClick(); }); };
        bbDescQtde->OnClick = [this, &entrada](TObject *) { executa([&entrada] { entrada.bbDescQtdeClick(); }); };
    }
    // The entry is displayed first; then the price for its product is loaded.
    m_tela->MostraEntrada();
    executa([&entrada] { entrada.CarregaPrecoItem(); });
    QString arquivo;
    // The file name comes from the query's current row only when the module exists, the query is
    // active and not empty, and it has a proarqfoto field; otherwise it stays empty.
    if (DMPVBalcaoBuscaPro && DMPVBalcaoBuscaPro->QueryPro.Active() && !DMPVBalcaoBuscaPro->QueryPro.IsEmpty())
        if (const TField *f = DMPVBalcaoBuscaPro->QueryPro.FindField(QStringLiteral("proarqfoto")))
            arquivo = f->AsString().trimmed();
    MostraFotoProduto(arquivo);
}

void TFormPVBalcaoBuscaProInsert::MostraFotoProduto(const QString &arquivo)
{
    try {
        // A base exception from loading clears the image; exceptions of other types propagate.
        ImgFotoProduto->CarregarImagem(arquivo);
    } catch (const kv::BaseException &) {
        // A missing or unreadable file shows the dialog's own picture.
        ImgFotoProduto->imgPro->clear();
    }
    // The flag follows the frame's emptiness, so an empty name, a load failure and an empty load
    // all end with the placeholder.
    m_fotoPropria = ImgFotoProduto->Vazia();
    if (m_fotoPropria)
        ImgFotoProduto->imgPro->setPixmap(tformpvbalcaobuscaproinsert::fotoPropria());
}

void TFormPVBalcaoBuscaProInsert::Button1Click(TObject *)
{
    // The counter order's step reads its own edits: they get this dialog's
    // texts first.
    m_tela->Le();
    // Order matters: the dialog's texts go into the entry row, then the counter order shows the
    // entry in its own edits, and only then includes it.
    FormPedido->MostraEntradaItem();
    FormPedido->IncluiItem();
    Close();
}
