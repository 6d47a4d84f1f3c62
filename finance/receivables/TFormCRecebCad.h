#pragma once
// "Manutenção de Contas A Receber": the receivable entry screen that the
// receivables consultation opens. A title is entered, split, apportioned,
// changed while none of its documents is open or written off (its
// documents then follow its instalments), deleted, searched and printed.

#include "core/TFormCRUD.h"

class TFrameTituloReceber;
class TLancamentoReceber;
class TPanel;

class TFormCRecebCad : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormCRecebCad(QWidget *parent = nullptr);
    ~TFormCRecebCad() override;

    TPanel *PanelTitulo;
    TLancamentoReceber *Lancamento;
    TFrameTituloReceber *Cadastro;

    TDataSource *CriarDataSource() override;
    void FormShow(TObject *Sender);
    void Novo();
    void Alterar();
    void Gravar();
    void Excluir();
    void Buscar();
    void Imprimir();
    void Desistir() override;
};

extern TFormCRecebCad *FormCRecebCad;
