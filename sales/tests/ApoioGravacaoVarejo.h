#pragma once
// A retail or approval order saved as the screens save it, without their
// windows: the order and its items in the cache, the before-post step as
// its BeforePost and, on request, the processing after the post as its
// AfterPost. For the save's tests and the load benchmark's workstations.

#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/GravacaoPedidoVarejo.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"
#include "sales/tests/ApoioVendaVarejo.h"

namespace kv::test {

// The order in the cache with the before-post step as its BeforePost, as
// the screens have it.
struct GravacaoEmCache {
    kv::test::PedidoEmCache pv;
    DadosOperacao operacao;
    TListaReserva reservas;
    TListaDisponivel disponiveis;
    kv::EstadoGravacaoPV e;
    int dono = 0;

    explicit GravacaoEmCache(TDatabase &db, bool aprovacao = false) : pv(db)
    {
        e.aprovacao = aprovacao;
        e.dono = &dono;
        e.operacao = &operacao;
        e.reservas = &reservas;
        e.disponiveis = &disponiveis;
        e.livro = 5;
        e.documentoCliente = QStringLiteral("12345678000199");
        pv.QueryPV.BeforePost = [this](TDataSet *) { kv::AntesGravarPedidoPV(&pv.DsPV, &pv.DsPVI, e); };
    }
    // Posts the order; true when the before-post step let it through. A
    // service's refusal raises its own message, which the screen's handler
    // shows: kept in `erro`.
    QString erro;
    bool grava()
    {
        erro.clear();
        try {
            pv.QueryPV.Post();
            return true;
        } catch (const EAbort &) {
            return false;
        } catch (const Exception &ex) {
            erro = ex.message();
            return false;
        }
    }
    // What the processing after the post will do: write the order and end
    // the transaction.
    void escreve(bool confirma = true)
    {
        pv.QueryPV.ApplyUpdates();
        if (confirma)
            TControleTransacao::ConfirmarTransacao(&dono);
    }
    void set(const char *campo, const QVariant &v) { pv.QueryPV.FieldByName(QString::fromLatin1(campo))->SetValue(v); }

    // The whole save, as the screens post it: the processing after the post
    // writes the order, its reservations, and ends the transaction. grava()
    // then answers whether the order was written.
    TListaItensPedido itensAnteriores;
    bool gravou = false;
    void processaAposPost()
    {
        pv.QueryPV.AfterPost = [this](TDataSet *) {
            kv::EstadoPosGravacaoPV depois;
            depois.dono = &dono;
            depois.situacao = e.situacao;
            depois.inserindo = e.inserindo;
            depois.operacao = &operacao;
            depois.reservas = &reservas;
            depois.disponiveis = &disponiveis;
            depois.itensAnteriores = &itensAnteriores;
            gravou = kv::ProcessaGravacaoPedidoPV(&pv.DsPV, &pv.DsPVI, depois);
        };
    }
};

} // namespace kv::test
