#pragma once
// The dialog that adds one imported product to an import document (a
// proposal or an invoice): product and packaging by code, reference or
// barcode among the supplier's products, multiplier, the item's tax codes
// and the customs-clearance data. It only collects and checks; the calling
// screen writes the item when Confirmado is set. The two documents differ
// only in what DocumentoItemImportacao says of them.

#include "platform/db/Decimal.h"
#include "platform/ui/Forms.h"

#include <QString>

#include <functional>
#include <optional>

class TBitBtn;
class TComboBox;
class TDataSet;
class TEdit;
class TGroupBox;
class TMaskEdit;
class TPanel;
class TSpeedButton;

namespace kv {

// What the dialog asks of the document it adds to.
struct DocumentoItemImportacao {
    int empresa = 0;
    int fornecedor = 0;
    // The document operation's status and type, for the suggestion of CFOP
    // and CST from the supplier's latest entry; empty suggests nothing.
    QString statusOperacao, tipoOperacao;
    // The document's items and the prefix of their columns ("pii", "nfi").
    TDataSet *itens = nullptr;
    QString prefixo;
};

// A product in one packaging as the import screens show it; the multiplier
// is the supplier's for the product (0 when the supplier's record has none).
struct InfoProdutoImportacao {
    int produto = 0, embalagem = 0;
    QString prodes, proref, uvedes, uveun;
    Decimal mult;
};
// Nothing when either code is not positive or the pair does not exist.
std::optional<InfoProdutoImportacao> RetornarInfoProduto(int produto, int embalagem, int empresa, int fornecedor);

// A product typed or chosen among the supplier's packagings for entry of
// products stocked by the company; texts as the screens show them (a
// field the step does not give stays empty).
struct ProdutoEscolhido {
    QString produto, embalagem, prodes, uvedes, uveun, mult, proref;
};
struct ResolucaoProduto {
    bool achado = false;                     // the typed text names a product
    std::optional<ProdutoEscolhido> escolha; // with its packaging, when one was taken
};
// The typed text by the search mode ("Pro." the code, "Ref." the
// reference, "C.B." the barcode): with one packaging it is taken, with
// several the user chooses one from the list of the product's packagings.
ResolucaoProduto ResolveProdutoImportacao(const QString &modo, const QString &codigo, int empresa, int fornecedor);
// The list of the supplier's products; the row chosen (code, packaging and
// description), if any.
std::optional<ProdutoEscolhido> ListaProdutosImportacao(int empresa, int fornecedor);

// The product fields of an import screen: the typed code, the hidden
// packaging code, the descriptions, unit, multiplier and reference, and the
// search-mode button ("Pro.", "Ref.", "C.B.").
struct CamposProdutoImportacao {
    TEdit *codigo, *embalagem, *descricao, *uvedes, *un, *mult, *ref;
    TSpeedButton *modo;
};
// The chosen product into the fields (a text the choice does not give
// leaves its field alone).
void MostraProdutoImportacao(const CamposProdutoImportacao &c, const ProdutoEscolhido &p);
// The typed code resolved among the supplier's products: an empty code
// clears the fields; a packaging already taken only reads the description;
// otherwise by the search mode, with the list of the supplier's products
// when nothing matches. False when no product with its packaging was taken.
bool ValidarProdutoImportacao(const CamposProdutoImportacao &c, int empresa, int fornecedor);
// The code field's keys and change, and the arrow that cycles the mode:
// Space runs `busca`; in mode "Pro." only digits are typed; a code other
// than `*lembrado` (the code on entry) clears description and packaging.
void LigaCampoProdutoImportacao(const CamposProdutoImportacao &c, TBitBtn *seta, const QString *lembrado,
                                std::function<void()> busca);

// The states offered for the clearance, in the dialog's order.
const QStringList &UFsDesembaraco();

} // namespace kv

class TFormIncluiItemImportacao : public TForm
{
    Q_OBJECT
public:
    TFormIncluiItemImportacao(const kv::DocumentoItemImportacao &documento, TColor corCabecalho,
                              QWidget *parent = nullptr);
    ~TFormIncluiItemImportacao() override;

    bool Confirmado = false;

    TPanel *Panel2;
    TEdit *EditProCod;
    TSpeedButton *bbPro;
    TBitBtn *bbseta;
    TEdit *EditProDes, *EditUveDes, *EditUN, *EditUveCod, *EditProRef;
    TEdit *EditMult;
    TEdit *EditCFOP, *EditCST, *EditCSTIPI, *EditCSTPisCofins;
    TBitBtn *bbCFOP, *bbCST, *bbCSTIPI, *bbCSTPisCofins;
    TGroupBox *gbDeclaracao, *dbDesembaraco;
    TEdit *EditDICodExport;
    TComboBox *cbDIUF;
    TEdit *EditDILocal;
    TMaskEdit *EditDIDtDesemb;
    TBitBtn *bbImprExtPro, *bbCancelar;

    const kv::DocumentoItemImportacao Documento;
    // The screen's product information (the proposal's RetornarInfoProduto
    // unless the caller gives its own).
    std::function<std::optional<kv::InfoProdutoImportacao>(int produto, int embalagem)> InfoProduto;

    void EditProCodEnter(TObject *Sender);
    void EditProCodExit(TObject *Sender);
    void bbProClick(TObject *Sender);
    void bbImprExtProClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);

    // The typed text resolved by the search mode; false when no product (or
    // no packaging) was taken.
    bool ValidarProduto();
    void PreencherEmbalagem();
    void SugerirTributacao();
    // The CFOP origin letter for the document's supplier.
    QString OrigemCFOP() const;

private:
    void mostraItemExistente();
    kv::CamposProdutoImportacao campos() const;
    QString coluna(const char *sufixo) const;

    QString m_codigoEntrada, m_desEntrada, m_uveEntrada;
};
