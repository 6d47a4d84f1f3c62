#pragma once
// The register of the cost centres: a tree whose deepest configured level
// receives the postings. A centre's parent is never itself nor of the
// deepest level; the code is checked and the centre written in one
// transaction under the code's lock. The listing prints the tree's first
// three levels.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TEdit;

class TFrmCentro_Custo : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFrmCentro_Custo(QWidget *parent = nullptr);
    ~TFrmCentro_Custo() override;

    TDBEdit *DBEditCodigo;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBeditCCPaiCod;
    TBitBtn *bbCCPai;
    TEdit *Edit_cc_pai_Des;
    TDBEdit *DBEditNivel;
    TDBCheckBox *DBCheckAtivo;
    // The tree report's three levels: each move of a level reopens the
    // next on the centre it stands on.
    TQuery QueryCC0;
    TQuery QueryCC1;
    TQuery QueryCC2;

    void FormCreate(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void DsCadastroStateChange(TDataSource *Sender);
    void QueryCadastroAfterScroll(TDataSet *DataSet);

    // The parent lookup's statements: never the centre itself, never a
    // centre of the deepest level.
    void RetornaSQLPai(QObject *Sender, quint8 tipo, QString &sql) const;
};

extern TFrmCentro_Custo *FrmCentro_Custo;
