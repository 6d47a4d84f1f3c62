#pragma once
// "Confirma Exclusão": the reason (from the register of deletion reasons)
// and an observation of at least fifteen characters, then the deletion by
// the business routine of the document the calling screen shows. Those
// routines belong to other subsystems and register here by origin; the
// calling screen sets Origem and Fonte, shows the dialog modally and
// releases it.

#include "platform/ui/Forms.h"

#include <QString>

#include <functional>

class TButton;
class TCriadorLookup;
class TDataSource;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

// What a deletion routine receives: the origin, the reason and observation
// typed, the current company, the caller's data source and the key of its
// current row (pvcod/pvempparcod, cxmvcod/cxmvempparcod, servcod, carcod;
// 0 when the row has none).
struct TExclusao {
    QString Origem;
    int Motivo = 0;
    QString Observacao;
    int Empresa = 0;
    TDataSource *Fonte = nullptr;
    int Codigo = 0;
    int EmpresaDocumento = 0;
};

namespace kv {

// The deletion of one origin and the caller's refresh after it.
struct RotinaExclusao {
    std::function<void(const TExclusao &)> Excluir;
    std::function<void(const TExclusao &)> Atualizar;
};

// Registered from the program's start by the subsystems that own the
// documents ("formpv", "formpvbalcao", "formcar", "formcarpv", "formlanccx",
// "formpvserv"); the origin is compared in lower case.
void RegistraExclusao(const QString &origem, RotinaExclusao rotina);
void RetiraExclusao(const QString &origem);

// The reason statements of an origin's kind: 1 by code, 2 search; empty for
// an origin without reasons.
QString SqlMotivoExclusao(const QString &origem, quint8 tipo);

} // namespace kv

class TFormExc : public TForm
{
    Q_OBJECT
public:
    explicit TFormExc(QWidget *parent = nullptr);
    ~TFormExc() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton5;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel5;
    TEdit *EditMot;
    TEdit *EditMotDes;
    TButton *bbMot;
    TGroupBox *GroupBox1;
    TMemo *Memo1;
    TCriadorLookup *LookupMot;

    QString Origem;
    TDataSource *Fonte = nullptr;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormPaint(TObject *Sender);
    void tbSairClick(TObject *Sender);
    void ToolButton5Click(TObject *Sender);

private:
    TExclusao dadosExclusao() const;
    void exclui(const TExclusao &dados);
    void excluiPedidoBalcao(const TExclusao &dados, const kv::RotinaExclusao &rotina);
};
