#pragma once
// The parts both product registers lay out alike: the classification code
// fields of the page "Produto" and the page "Consulta" with its relation,
// filters, movement extract and batch extract. Each builder creates the
// controls into the screen's own members (given by reference, so the
// screens keep their component names) and binds the lookups of the codes.

#include <functional>

class QObject;
class QWidget;
class TBitBtn;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TFrameFormProConsultaExtratoMovimentacao;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;

namespace kv {

// The code of a new product: only the free codes may be typed; a typed code
// is checked when it changed, is not 0 and the product is being written (an
// empty code or 0 is accepted: the save draws one).
void LigaCodigoLivre(TDBEdit *DBEditProcod, TBitBtn *bbProcod, const TDataSet *produto);

// Department, section, category, subcategory, brand and family of the
// product, application and commission category of its company row.
struct ClassificacaoProduto {
    TDBEdit *&DBEditDeppCod, *&DBEditSecpCod, *&DBEditCatCod, *&DBEditScatCod;
    TEdit *&EditDepPDes, *&EditSecPDes, *&EditCatDes, *&EditSCatDes;
    TBitBtn *&bbDepp, *&bbSecp, *&bbCat, *&bbSCat;
    TSpeedButton *&sbDepp, *&sbSecp, *&sbCat, *&sbSCat;
    TDBEdit *&DBEditMarca;
    TEdit *&EditMarcaDes;
    TBitBtn *&bbMarca;
    TSpeedButton *&SBMarca;
    TDBEdit *&DBEditFamilia;
    TEdit *&EditFamDes;
    TBitBtn *&bbFam;
    TSpeedButton *&sbFam;
    TDBEdit *&DBEditAppCod;
    TEdit *&EditAppDes;
    TBitBtn *&bbApp;
    TDBEdit *&DBEditCECod;
    TEdit *&EditCEDes;
    TBitBtn *&bbCE;
};
// The fields on the page, the description boxes `largura` wide; the "+"
// buttons open the registers of their codes.
void CriaClassificacaoProduto(QWidget *pagina, TDataSource *pro, TDataSource *est, int largura,
                              const ClassificacaoProduto &c);

struct ConsultaProdutoTela {
    TPageControl *&PageControl3, *&PageControl4;
    TTabSheet *&TabRelacao, *&TabExtrato, *&TabExtratoLote, *&TabFiltros, *&TabResultados;
    TEdit *&EditRelCeCod, *&EditRelCeDes, *&EditRelAppCod, *&EditRelAppDes, *&EditRelFamCod, *&EditRelFamDes;
    TBitBtn *&bbRelCe, *&bbRelApp, *&bbRelFam;
    TEdit *&EditRelDepCod, *&EditRelSecpCod, *&EditRelCatCod, *&EditRelScatCod;
    TEdit *&EditRelDepDes, *&EditRelSecpDes, *&EditRelCatDes, *&EditRelScatDes;
    TBitBtn *&bbRelDepP, *&bbRelSec, *&bbRelCat, *&bbRelSCat;
    TEdit *&EditForCod, *&EditForDes;
    TBitBtn *&bbForn;
    TComboBox *&cbDispVenda, *&cbTipoForn;
    TBitBtn *&bbSelVend, *&BitBtn2, *&BitBtn1;
    TPanel *&Panel20;
    TDBGrid *&GridAbaPro;
    TFrameFormProConsultaExtratoMovimentacao *&FrameFormProConsultaExtratoMovimentacao1;
    TDateTimePicker *&DTPExtLoteIni, *&DTPExtLoteFim;
    TBitBtn *&bbSelExtLote, *&bbImprExtLote;
    TDBGrid *&DBGrid1;
};
// The page's controls over the relation's and the batch extract's sources,
// with the lookups of the filters and the buttons' actions (any error shown
// as a warning); `produto` gives the code of the product on the screen, 0
// when none. The chain of the classification filters lives as long as
// `dono`.
void CriaConsultaProduto(TTabSheet *pagina, TDataSource *relacao, TDataSource *extratoLote, QObject *dono,
                         std::function<int()> produto, const ConsultaProdutoTela &c);

} // namespace kv
