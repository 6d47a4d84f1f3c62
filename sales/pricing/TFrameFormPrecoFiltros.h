#pragma once
// The filter panel of the pricing screens: the product filters, the price
// filters and the price books to work on, each code with its lookup. It
// builds no selection of its own; the screens read its controls.

#include "platform/ui/Forms.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TFrameValorMinMax;
class TGroupBox;

class TFrameFormPrecoFiltros : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameFormPrecoFiltros(QWidget *parent = nullptr);

    // Empties every code and both range values, ticks both "Qualquer Data"
    // and puts the combos on their first items; the dates stay.
    void LimpaFiltros();
    // Enables or disables the filters the user works with; the state,
    // company and book buttons and the representative and group codes keep
    // their state.
    void HabilitaFiltros(bool habilitar);

    // "Filtros de Produto"
    TGroupBox *gbProduto;
    TEdit *EditForn, *EditForDes;
    TBitBtn *bbForn;
    TEdit *EditDepCod, *EditDepDes;
    TBitBtn *bbDepP;
    TEdit *EditSecpCod, *EditSecpDes;
    TBitBtn *bbSec;
    TEdit *EditCatCod, *EditCatDes;
    TBitBtn *bbCat;
    TEdit *EditScatCod, *EditScatDes;
    TBitBtn *bbSCat;
    TEdit *EditFamCod, *EditFamDes;
    TBitBtn *bbFam;
    TEdit *EditProCod, *EditProDes, *EditUveDes;
    TBitBtn *bbPro;
    TEdit *EditMarcaCod, *EditMarcaDes;
    TBitBtn *bbMarca;
    TEdit *EditAppCod, *EditAppDes;
    TBitBtn *bbApp;
    TDateTimePicker *DTI_Prod, *DTF_Prod;
    TCheckBox *CBQ;
    TComboBox *cbProd;

    // "Filtros de Preço"
    TGroupBox *gbPreco;
    TEdit *EditUFSigla, *EditUFDes;
    TBitBtn *bbUF;
    TEdit *EditEmpCod, *EditEmpDes;
    TBitBtn *bbEmp;
    TEdit *EditRCACod, *EditRCADes;
    TBitBtn *bbRCA;
    TEdit *EditGrupoCliCod, *EditGrupoCliDes;
    TBitBtn *bbGrupoCli;
    TComboBox *cbPrecoCampo;
    TFrameValorMinMax *FrameValorMinMax1;
    TComboBox *cbCPA, *cbCPB, *cbCPOperador;
    TDateTimePicker *DTI_Preco, *DTF_Preco;
    TCheckBox *checkUltAltPreco;
    TComboBox *cbAlteracaoPreco;

    // "Livro de Preços"
    TGroupBox *gbLivro;
    TEdit *EditLPCod, *EditLPDes;
    TBitBtn *bbLP;

    // The lookups whose codes may be a list chosen in the lookup.
    TCriadorLookup *LookupPro = nullptr;
    TCriadorLookup *LookupEmp = nullptr;
    TCriadorLookup *LookupLP = nullptr;

private:
    QString sqlLivro(quint8 tipo) const;
};
